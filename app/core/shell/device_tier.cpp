/*
 * Fills one process-wide record during init and answers the getters from it. init takes the raw
 * text from the installed reader, or else from the DMI files on a worker thread, bounds the wait,
 * filters the text and sets the ready flag last. Until then the getters return the record's
 * defaults, and both isLowRam and holdsFewerImages answer false.
 */
#include "core/shell/device_tier.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/shell/shell_log.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace zv {

namespace {

struct Tier
{
    bool ready = false;
    std::optional<QString> make;
    std::optional<QString> model;
    int ramMb = 0;
    bool tvBox = false;
    std::optional<QString> androidRelease;
    DeviceTier::ModelReader reader;
};

Tier &tier()
{
    static Tier t;
    return t;
}

std::optional<QString> readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 4096 bytes are read. A file holding only white space counts as unreadable, which is
    // what sends readMachineModel on to the vendor file.
    const QString text = QString::fromUtf8(file.read(4096));
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

QCoro::Task<std::optional<QString>> startModelRead()
{
    if (const DeviceTier::ModelReader &reader = tier().reader)
        return reader();
    return DeviceTier::readMachineModel();
}

} // namespace

QCoro::Task<void> DeviceTier::init(Clock &clock)
{
    if (tier().ready)
        co_return;
    std::optional<QString> raw;
    try {
        auto reading = startModelRead();
        auto bounded = withTimeout(std::move(reading), kModelReadLimit, clock);
        raw = co_await std::move(bounded);
    } catch (...) {
        qCDebug(lcShell, "DeviceTier: model not read (%s)", qUtf8Printable(currentErrorTypeName()));
    }
    // After a timeout or failure raw is still empty, and machineModelFrom turns that into the
    // platform name, so make and model both hold a value once ready is true.
    Tier &t = tier();
    t.make = kPlatformMake;
    t.model = machineModelFrom(raw);
    t.ready = true;
}

QCoro::Task<void> DeviceTier::init()
{
    return init(systemClock());
}

bool DeviceTier::ready()
{
    return tier().ready;
}

std::optional<QString> DeviceTier::make()
{
    return tier().make;
}

std::optional<QString> DeviceTier::model()
{
    return tier().model;
}

int DeviceTier::ramMb()
{
    return tier().ramMb;
}

bool DeviceTier::tvBox()
{
    return tier().tvBox;
}

std::optional<QString> DeviceTier::androidRelease()
{
    return tier().androidRelease;
}

bool DeviceTier::isLowRam()
{
    const Tier &t = tier();
    // The lower bound keeps the unknown size 0 out: 0 gives false, 1599 true, 1600 false.
    return t.ready && t.ramMb >= 1 && t.ramMb <= 1599;
}

bool DeviceTier::holdsFewerImages()
{
    return isLowRam() || (tier().ready && tier().tvBox);
}

int DeviceTier::vodBufferMb()
{
    return isLowRam() ? 80 : 160;
}

QString DeviceTier::machineModelFrom(const std::optional<QString> &raw)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9,._-]{0,47}$"));
    const QString text = raw.value_or(QString()).trimmed();
    // Inner spaces fail the match: "XPS-13" is kept, while "XPS 13" gives "Linux".
    return identifier.match(text).hasMatch() ? text : kPlatformMake;
}

QCoro::Task<std::optional<QString>> DeviceTier::readMachineModel(QString dmiDirectory)
{
    // sysfs answers at once, but a hung file system must not hold up the first frame.
    auto reading = QtConcurrent::run([dir = QDir(dmiDirectory)]() -> std::optional<QString> {
        if (auto product = readSmallFile(dir.filePath(QStringLiteral("product_name"))))
            return product;
        return readSmallFile(dir.filePath(QStringLiteral("sys_vendor")));
    });
    // The worker uses its own copy of the directory, so it shares no state with this waiting
    // coroutine.
    std::optional<QString> result = co_await reading;
    co_return result;
}

void DeviceTier::setMachineModelReader(ModelReader reader)
{
    tier().reader = std::move(reader);
}

} // namespace zv
