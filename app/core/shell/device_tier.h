#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace zv {

class Clock;

// What kind of device this is, read once before the first frame. On this desktop the maker is
// the platform ("Linux") and the model is the machine's DMI product name; the RAM size is never
// read and the machine is never a TV box, so it is never low-RAM and holds the full image cache.
// Process-wide, UI thread only.
class DeviceTier
{
public:
    DeviceTier() = delete;

    static inline const QString kPlatformMake = QStringLiteral("Linux");
    static inline const QString kDmiDirectory = QStringLiteral("/sys/class/dmi/id");
    static constexpr std::chrono::milliseconds kModelReadLimit{2000};

    // Reads the model within kModelReadLimit (late or failed: the platform name) and marks the
    // tier ready. Does nothing once ready.
    static QCoro::Task<void> init(Clock &clock);
    static QCoro::Task<void> init();

    static bool ready();
    static std::optional<QString> make();
    static std::optional<QString> model();
    // 0: unknown.
    static int ramMb();
    static bool tvBox();
    // Reported as the `android` member of crash reports; never set here.
    static std::optional<QString> androidRelease();

    static bool isLowRam();
    static bool holdsFewerImages();
    static int vodBufferMb();

    // The trimmed text when it looks like a model identifier (a letter, then up to 47 letters,
    // digits or ",._-"), else the platform name.
    static QString machineModelFrom(const std::optional<QString> &raw);

    // The raw model text: `product_name` of the DMI directory, or `sys_vendor` where the
    // product is not filled in; none when neither can be read. Reads on a worker thread.
    static QCoro::Task<std::optional<QString>> readMachineModel(QString dmiDirectory = kDmiDirectory);

    using ModelReader = std::function<QCoro::Task<std::optional<QString>>()>;
    // Replaces how init reads the model; empty puts readMachineModel back.
    static void setMachineModelReader(ModelReader reader);
};

} // namespace zv
