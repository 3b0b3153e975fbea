/*
 * Answers the installer calls with fixed values and does no work: installing counts as allowed,
 * while downloading and making room are refused and free space is unknown.
 */
#include "features/shell/apk_installer.h"

#include "core/shell/shell_log.h"

namespace zv {

bool ApkInstaller::canInstall()
{
    return true;
}

bool ApkInstaller::downloadAndInstall(const QString &, const Progress &)
{
    qCInfo(lcShell) << "UPDATE declined — no in-app update on Linux";
    return false;
}

bool ApkInstaller::makeRoom(std::int64_t)
{
    return false;
}

std::int64_t ApkInstaller::freeBytes()
{
    return -1;
}

void ApkInstaller::openInstallSettings() {}

void ApkInstaller::clearRunway() {}

} // namespace zv
