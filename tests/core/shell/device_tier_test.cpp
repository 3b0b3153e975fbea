/*
 * Checks how a computer's model name becomes what the app reports, and that a reading which never
 * ends cannot hold up start-up. Reading gives the file's raw text, line break included; a separate
 * step trims it and falls back to "Linux". The tier is process-wide state that is filled once, so
 * the test that runs init has to be the first in its process to do so, and it clears its reader at
 * the end.
 */
#include "core/shell/device_tier.h"

#include "core/async/clock.h"
#include "shell_test_util.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace zv;
using namespace zv::test;

namespace {

struct ModelCase
{
    const char *name;
    std::optional<QString> raw;
    QString model;
};

class DeviceTierModel : public ::testing::TestWithParam<ModelCase>
{
};

TEST_P(DeviceTierModel, OnlyAModelIdentifierIsKept)
{
    EXPECT_EQ(DeviceTier::machineModelFrom(GetParam().raw), GetParam().model);
}

// The length limit is 48: one "A" and 47 "b" pass unchanged, one more "b" gives "Linux". Outer
// white space is trimmed before the check, while a space inside makes the whole text fail.
INSTANTIATE_TEST_SUITE_P(
    Texts, DeviceTierModel,
    ::testing::Values(ModelCase{"identifier", QStringLiteral("MacBookPro18,3"), QStringLiteral("MacBookPro18,3")},
                      ModelCase{"trailingLineBreak", QStringLiteral("OptiPlex7090\n"), QStringLiteral("OptiPlex7090")},
                      ModelCase{"punctuation", QStringLiteral("  OptiPlex_7090-a.b "), QStringLiteral("OptiPlex_7090-a.b")},
                      ModelCase{"none", std::nullopt, QStringLiteral("Linux")},
                      ModelCase{"empty", QString(), QStringLiteral("Linux")},
                      ModelCase{"spaces", QStringLiteral("XPS 13 9310"), QStringLiteral("Linux")},
                      ModelCase{"quote", QStringLiteral("Model\"x"), QStringLiteral("Linux")},
                      ModelCase{"startsWithDigit", QStringLiteral("9310"), QStringLiteral("Linux")},
                      ModelCase{"fortyEight", QStringLiteral("A") + QString(47, QLatin1Char('b')),
                                QStringLiteral("A") + QString(47, QLatin1Char('b'))},
                      ModelCase{"fortyNine", QStringLiteral("A") + QString(48, QLatin1Char('b')), QStringLiteral("Linux")},
                      ModelCase{"nonAscii", QStringLiteral("Modèle"), QStringLiteral("Linux")}),
    [](const auto &info) { return std::string(info.param.name); });

// Returns void because ASSERT_TRUE needs that; a failed open ends this helper, not the calling
// test. The content is flushed when file is destroyed, so a read after the call sees it. An
// existing file is replaced.
void writeFile(const QDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(DeviceTier, TheModelComesFromTheProductNameElseTheVendor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir dmi(dir.path());
    EXPECT_EQ(runTask(DeviceTier::readMachineModel(dir.path())), std::nullopt);

    writeFile(dmi, QStringLiteral("sys_vendor"), "LENOVO\n");
    EXPECT_EQ(runTask(DeviceTier::readMachineModel(dir.path())), QStringLiteral("LENOVO\n"));
    writeFile(dmi, QStringLiteral("product_name"), " \n");
    EXPECT_EQ(runTask(DeviceTier::readMachineModel(dir.path())), QStringLiteral("LENOVO\n"));
    writeFile(dmi, QStringLiteral("product_name"), "20XW004GGE\n");
    EXPECT_EQ(runTask(DeviceTier::readMachineModel(dir.path())), QStringLiteral("20XW004GGE\n"));
}

TEST(DeviceTier, AModelReadThatHangsGivesThePlatformNameAfterTwoSeconds)
{
    if (DeviceTier::ready())
        GTEST_SKIP() << "the tier is read once per process";
    FakeClock clock;
    Gate never;
    int reads = 0;
    DeviceTier::setMachineModelReader([&never, &reads] {
        ++reads;
        // The gate comes in as a parameter, which is copied into the coroutine's frame; a capture
        // would live in this temporary lambda, which is gone by the time the coroutine resumes.
        return [](Gate *gate) -> QCoro::Task<std::optional<QString>> {
            auto waiting = gate->wait();
            co_await std::move(waiting);
            co_return QStringLiteral("TooLate");
        }(&never);
    });
    EXPECT_FALSE(DeviceTier::ready());
    EXPECT_FALSE(DeviceTier::holdsFewerImages());

    auto init = DeviceTier::init(clock);
    // One millisecond short of the limit nothing is decided; 1999 + 1 = 2000 ends the wait
    // although the gate is still shut.
    clock.advanceMs(1999);
    EXPECT_FALSE(DeviceTier::ready());
    clock.advanceMs(1);
    runTask(std::move(init));

    EXPECT_TRUE(DeviceTier::ready());
    EXPECT_EQ(DeviceTier::make(), QStringLiteral("Linux"));
    EXPECT_EQ(DeviceTier::model(), QStringLiteral("Linux"));
    EXPECT_EQ(DeviceTier::ramMb(), 0);
    EXPECT_FALSE(DeviceTier::isLowRam());
    EXPECT_FALSE(DeviceTier::holdsFewerImages());
    EXPECT_EQ(DeviceTier::vodBufferMb(), 160);

    // Once ready, init reads nothing again.
    runTask(DeviceTier::init(clock));
    EXPECT_EQ(reads, 1);
    never.open();
    // The reader holds references to never and reads, which end with this test, so the
    // process-wide slot must not keep it.
    DeviceTier::setMachineModelReader({});
}

} // namespace
