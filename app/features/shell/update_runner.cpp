/*
 * Takes an update from permission check to install. run() either parks it in m_waiting until
 * resume(), or makes room, opens the progress display and starts the download on a later event
 * loop turn. A failure parks it in m_failed for retry() or later(). Each parked update is taken
 * out before it is acted on, so a new run() can park it again.
 */
#include "features/shell/update_runner.h"

#include "core/shell/shell_log.h"

#include "core/reactive/holder_engine.h"

#include <QCoroTimer>
#include <QDesktopServices>
#include <QTimer>

namespace zv {

UpdateRunner::UpdateRunner(QObject *parent)
    : QObject(parent)
    , m_openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

std::int64_t UpdateRunner::roomNeeded(std::int64_t sizeBytes)
{
    // Multiplies before dividing to keep the integer result exact: 100 MiB gives 217 MiB, plus 550
    // MiB, so 767 MiB.
    return sizeBytes * 217 / 100 + 550 * kMiB;
}

void UpdateRunner::run(const UpdateInfo &update)
{
    if (!m_installer.canInstall()) {
        m_waiting = update;
        m_installer.openInstallSettings();
        showNotice(QStringLiteral("allow_install_unknown"), QString());
        return;
    }
    // A permission notice left on screen has nothing more to say once the install goes on.
    if (!m_notice.isEmpty())
        dismissNotice();
    // A size of 0 or less gives nothing to reckon with, so the room check is skipped.
    if (update.sizeBytes > 0)
        checkRoom(update.sizeBytes);

    m_progressOpen = true;
    m_progress = -1;
    Q_EMIT progressChanged();
    detail::detachTask(downloadNextTurn(this, update), "update download");
}

QCoro::Task<void> UpdateRunner::downloadNextTurn(QPointer<UpdateRunner> self, UpdateInfo update)
{
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    // The runner may have been destroyed during the wait; the QPointer is then null and nothing is
    // downloaded.
    if (self)
        self->download(update);
}

void UpdateRunner::download(const UpdateInfo &update)
{
    bool installed = false;
    try {
        installed = m_installer.downloadAndInstall(update.downloadUrl, [this](double fraction) {
            // A report that arrives after the progress display has closed is dropped.
            if (!m_progressOpen)
                return;
            m_progress = fraction;
            Q_EMIT progressChanged();
        });
    } catch (...) {
        // An exception counts as a failed install and leads to the same failure screen.
        installed = false;
    }
    m_progressOpen = false;
    m_progress = -1;
    Q_EMIT progressChanged();

    if (installed)
        return;
    m_failed = update;
    Q_EMIT failedChanged();
}

void UpdateRunner::checkRoom(std::int64_t sizeBytes)
{
    const std::int64_t need = roomNeeded(sizeBytes);
    const std::int64_t free = m_installer.freeBytes();
    // A negative reading counts as enough room, so nothing is reclaimed on the strength of it.
    if (free < 0 || free >= need) {
        qCInfo(lcShell).noquote() << QStringLiteral("UPDATEROOM need=%1MB free=%2MB — enough, nothing reclaimed")
                                         .arg(need / kMiB)
                                         .arg(free / kMiB);
        return;
    }
    const bool reclaimed = m_installer.makeRoom(need);
    const std::int64_t after = m_installer.freeBytes();
    qCInfo(lcShell).noquote() << QStringLiteral("UPDATEROOM need=%1MB free=%2MB -> %3MB reclaimed=%4")
                                     .arg(need / kMiB)
                                     .arg(free / kMiB)
                                     .arg(after / kMiB)
                                     .arg(reclaimed ? QStringLiteral("true") : QStringLiteral("false"));
}

void UpdateRunner::retry()
{
    if (!m_failed)
        return;
    const UpdateInfo update = *std::exchange(m_failed, std::nullopt);
    Q_EMIT failedChanged();
    run(update);
}

void UpdateRunner::later()
{
    if (!m_failed)
        return;
    const UpdateInfo update = *std::exchange(m_failed, std::nullopt);
    Q_EMIT failedChanged();
    // Strict parsing leaves a malformed address invalid instead of correcting it, and then no page
    // is opened.
    const QUrl url(update.downloadUrl, QUrl::StrictMode);
    if (update.downloadUrl.isEmpty() || !url.isValid())
        return;
    m_openUrl(url);
}

void UpdateRunner::showNotice(const QString &key, const QString &action)
{
    m_notice = key;
    m_noticeAction = action;
    Q_EMIT noticeChanged();
}

void UpdateRunner::dismissNotice()
{
    m_noticeUpdate.reset();
    showNotice(QString(), QString());
}

void UpdateRunner::actOnNotice()
{
    // Taken out before the notice is cleared, so the update survives for run(); a notice without
    // one just closes.
    const std::optional<UpdateInfo> update = std::exchange(m_noticeUpdate, std::nullopt);
    showNotice(QString(), QString());
    if (update)
        run(*update);
}

void UpdateRunner::resume()
{
    if (!m_waiting)
        return;
    const UpdateInfo update = *std::exchange(m_waiting, std::nullopt);
    if (m_installer.canInstall()) {
        run(update);
        return;
    }
    // The update moves from m_waiting to the notice, so further resumes do nothing until the user
    // picks try_again.
    m_noticeUpdate = update;
    showNotice(QStringLiteral("update_needs_permission"), QStringLiteral("try_again"));
}

} // namespace zv
