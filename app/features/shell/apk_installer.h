#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace zv {

// The in-app installer. This desktop installs through its package manager, never from inside
// the program: the installer says it may install, and then declines without downloading or
// running anything. UI thread only.
class ApkInstaller
{
public:
    using Progress = std::function<void(double fraction)>;

    static bool canInstall();
    // Logs the refusal and answers false; `progress` is never called.
    static bool downloadAndInstall(const QString &url, const Progress &progress);
    static bool makeRoom(std::int64_t bytesNeeded);
    // -1: not known.
    static std::int64_t freeBytes();
    static void openInstallSettings();
    static void clearRunway();
};

} // namespace zv
