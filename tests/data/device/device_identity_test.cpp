/*
 * Pins down how a device id is shaped, derived from hardware and kept in the secure store.
 * Expected digests come from the sha256sum tool, so the derivations are compared with an
 * independent result. The path runs from a machine id file to a dashed UUID, from there to a
 * hashed hardware id, and from that to a twelve-digit device id which the repository stores and
 * afterwards prefers to the hardware.
 */
#include "data/device/device_id_gen.h"
#include "data/device/device_repository.h"
#include "data/device/hardware_id.h"

#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "support/run_task.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// The digest as coreutils computes it, so the test does not share the code it checks.
QString sha256sum(const QString &text)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {});
    process.write(text.toUtf8());
    // The tool prints its digest only at the end of its input, so without closing the channel the
    // wait would run to its ten-second limit.
    process.closeWriteChannel();
    process.waitForFinished(10000);
    // The output is the digest, spaces and a dash for standard input; the part before the first
    // space is the digest. If the tool cannot run, the result is empty and the comparisons fail.
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

TEST(DeviceIdGen, IdsAreShapedFormattedAndDerived)
{
    struct Case
    {
        const char *uuid;
        const char *id;
    };
    // Characters that are not hex digits are dropped, the rest is cut or filled with zeros to
    // twelve and put in upper case. "ab-cd:ef gh12|3" leaves abcdef123, nine digits, and so gets
    // three zeros.
    for (const Case &c : {Case{"abcdef123", "ABCDEF123000"}, Case{"ab-cd:ef gh12|3", "ABCDEF123000"},
                          Case{"123e4567-e89b-12d3-a456-426614174000", "123E4567E89B"}, Case{"", "000000000000"}})
        EXPECT_EQ(DeviceIdGen::deriveFromUuid(QString::fromLatin1(c.uuid)), QLatin1String(c.id)) << c.uuid;

    EXPECT_EQ(DeviceIdGen::format(QStringLiteral("a1b2c3d4e5f6")), QStringLiteral("A1B2-C3D4-E5F6"));
    EXPECT_EQ(DeviceIdGen::formatMac(QStringLiteral("a1b2c3d4e5f6")), QStringLiteral("A1:B2:C3:D4:E5:F6"));
    for (const char *valid : {"A1B2C3D4E5F6", "000000000000"})
        EXPECT_TRUE(DeviceIdGen::isValid(QLatin1String(valid))) << valid;
    // In turn: lower case, eleven digits, thirteen digits, a letter beyond F, and nothing.
    for (const char *invalid : {"0a1b2c3d4e5f", "A1B2C3D4E5F", "A1B2C3D4E5F6A", "G1B2C3D4E5F6", ""})
        EXPECT_FALSE(DeviceIdGen::isValid(QLatin1String(invalid))) << invalid;
    EXPECT_TRUE(DeviceIdGen::isValid(DeviceIdGen::generate()));
    EXPECT_NE(DeviceIdGen::generate(), DeviceIdGen::generate());

    const QString hardware = QStringLiteral("5f0c2e7d").repeated(8);
    EXPECT_EQ(DeviceIdGen::deriveFromHardware(hardware), sha256sum(DeviceIdGen::kHardwarePrefix + hardware).left(12).toUpper());
    // The expected value above is built with the same constant, so a changed prefix would go
    // unnoticed there although it would change every derived id. Its length and last character are
    // therefore checked on their own.
    EXPECT_EQ(DeviceIdGen::kHardwarePrefix.size(), 15);
    EXPECT_TRUE(DeviceIdGen::kHardwarePrefix.endsWith(QLatin1Char(':')));
}

TEST(HardwareId, TheMachineIdIsSetOutAsAUuidAndHashed)
{
    const QString uuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    // This prefix does not include its colon, unlike the one in DeviceIdGen, so the colon is added
    // here.
    const QString digest = sha256sum(HardwareId::kUuidPrefix + QLatin1Char(':') + uuid);
    ASSERT_EQ(digest.size(), 64);
    EXPECT_EQ(HardwareId::kUuidPrefix.size(), 11);

    struct Case
    {
        QString uuid;
        std::optional<QString> id;
    };
    // Outer spaces, braces and upper case do not change the digest. A UUID without dashes, with a
    // character that is not hex, or empty gives no id at all.
    for (const Case &c : {Case{uuid, digest}, Case{QStringLiteral("  {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0} "), digest},
                          Case{QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0"), std::nullopt},
                          Case{QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fz"), std::nullopt}, Case{QString(), std::nullopt}})
        EXPECT_EQ(HardwareId::fromPlatformUuid(c.uuid), c.id) << qPrintable(c.uuid);

    // The 32 digits of the file are split 8-4-4-4-12 and the line end is dropped.
    EXPECT_EQ(HardwareId::uuidFromMachineIdText(QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0\n")), uuid);
    EXPECT_EQ(HardwareId::uuidFromMachineIdText(QStringLiteral("uninitialized\n")), std::nullopt);

    // The first file that holds a machine id counts; the id is kept once found.
    QTemporaryDir dir;
    const QString empty = writeFile(dir, QStringLiteral("empty"), "");
    const QString machine = writeFile(dir, QStringLiteral("machine-id"), "0f1e2d3c4b5a69788796a5b4c3d2e1f0\n");
    HardwareId::setMachineIdFilesForTesting({dir.filePath(QStringLiteral("missing")), empty});
    EXPECT_EQ(HardwareId::get(), std::nullopt);
    HardwareId::setMachineIdFilesForTesting({empty, machine});
    EXPECT_EQ(HardwareId::get(), digest);
    // With the file gone, the same digest can only come from the value already found.
    QFile::remove(machine);
    EXPECT_EQ(HardwareId::get(), digest);
    // The list of files is static and outlives this test, so the paths into the temporary folder
    // are taken out before the folder goes.
    HardwareId::setMachineIdFilesForTesting({});
}

TEST(DeviceRepository, AStoredValidIdStaysAndAnyOtherIsReplacedOnce)
{
    const QString hardware = QStringLiteral("ab").repeated(32);
    const QString fromHardware = sha256sum(DeviceIdGen::kHardwarePrefix + hardware).left(12).toUpper();
    struct Case
    {
        std::optional<QString> stored;
        // An empty string counts as no hardware id, just like nullopt; the last case covers it.
        std::optional<QString> hardware;
        std::optional<QString> expected; // none: a random valid id
    };
    for (const Case &c : {Case{std::nullopt, hardware, fromHardware},
                          Case{QStringLiteral("0a1b2c3d4e5f"), hardware, fromHardware},
                          Case{QStringLiteral("A1B2C3D4E5F6"), hardware, QStringLiteral("A1B2C3D4E5F6")},
                          Case{std::nullopt, std::nullopt, std::nullopt}, Case{std::nullopt, QString(), std::nullopt}}) {
        auto backend = std::make_unique<MemorySecureBackend>();
        // The store takes ownership of the backend, so this plain pointer is valid only as long as
        // the store lives.
        MemorySecureBackend *entries = backend.get();
        SecureStore secure(std::move(backend));
        if (c.stored)
            runTask(secure.write(DeviceRepository::idKey, *c.stored));
        int hardwareReads = 0;
        const auto source = [&] {
            ++hardwareReads;
            return c.hardware;
        };
        // Two repositories asking at once share one creation.
        DeviceRepository startUp(secure, source);
        DeviceRepository service(secure, source);
        auto first = startUp.getOrCreateRawId();
        auto second = service.getOrCreateRawId();
        // Both tasks exist before either is waited for, so a repository that did not share the
        // work could make two random ids or read the hardware twice.
        const QString id = runTask(std::move(first));
        EXPECT_EQ(runTask(std::move(second)), id);
        EXPECT_TRUE(DeviceIdGen::isValid(id)) << qPrintable(id);
        if (c.expected)
            EXPECT_EQ(id, *c.expected);
        // The hardware is read only when no valid id is stored, and then once for both
        // repositories.
        EXPECT_EQ(hardwareReads, c.stored && DeviceIdGen::isValid(*c.stored) ? 0 : 1);
        EXPECT_EQ(entries->entries().value(DeviceRepository::idKey), id);
        // For a random id this equality also proves that it was stored, since a newly made one
        // would differ.
        EXPECT_EQ(runTask(DeviceRepository(secure, source).getOrCreateRawId()), id) << "kept once made";
    }
}

} // namespace
} // namespace zv::test
