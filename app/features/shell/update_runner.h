#pragma once

#include "features/shell/apk_installer.h"
#include "state/update_check.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace zv {

// The installer's operations as the runner calls them; ApkInstaller's unless a test swaps one.
struct UpdateInstaller
{
    std::function<bool()> canInstall = &ApkInstaller::canInstall;
    std::function<bool(const QString &, const ApkInstaller::Progress &)> downloadAndInstall = &ApkInstaller::downloadAndInstall;
    std::function<bool(std::int64_t)> makeRoom = &ApkInstaller::makeRoom;
    std::function<std::int64_t()> freeBytes = &ApkInstaller::freeBytes;
    std::function<void()> openInstallSettings = &ApkInstaller::openInstallSettings;
};

// Hands a link to the desktop's browser.
using UrlOpener = std::function<void(const QUrl &)>;

// Installing an offered update: the permission check, making room, the progress dialog, the
// download and, when that fails, the screen that offers a retry or the download page. The
// shell owns it and lays out what it shows. UI thread only.
class UpdateRunner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell owns its update runner.")
    Q_PROPERTY(bool progressOpen READ progressOpen NOTIFY progressChanged FINAL)
    // 0 to 1; below 0 while the download has not said.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged FINAL)
    // The key of the notice on screen, empty for none; its action's key, empty for none.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged FINAL)
    Q_PROPERTY(QString noticeAction READ noticeAction NOTIFY noticeChanged FINAL)

public:
    static constexpr std::int64_t kMiB = 1'048'576;

    explicit UpdateRunner(QObject *parent = nullptr);

    void setInstaller(UpdateInstaller installer) { m_installer = std::move(installer); }
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // The room an update of `sizeBytes` (above 0) needs: the package unpacked, plus a margin.
    static std::int64_t roomNeeded(std::int64_t sizeBytes);

    bool progressOpen() const { return m_progressOpen; }
    double progress() const { return m_progress; }
    bool failed() const { return m_failed.has_value(); }
    QString notice() const { return m_notice; }
    QString noticeAction() const { return m_noticeAction; }

    // The whole install sequence for `update`. The download starts on the next turn, once the
    // progress dialog is up; `progressOpen` falls when it has answered.
    void run(const UpdateInfo &update);
    // The answers of the failure screen; Back there is `later`.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void later();
    // The notice's action, and its dismissal.
    Q_INVOKABLE void actOnNotice();
    Q_INVOKABLE void dismissNotice();

    // The program came back to the foreground: an install that waited for permission goes on,
    // or asks once more.
    void resume();
    bool waitingForPermission() const { return m_waiting.has_value(); }

Q_SIGNALS:
    void progressChanged();
    void failedChanged();
    void noticeChanged();

private:
    void checkRoom(std::int64_t sizeBytes);
    static QCoro::Task<void> downloadNextTurn(QPointer<UpdateRunner> self, UpdateInfo update);
    void download(const UpdateInfo &update);
    void showNotice(const QString &key, const QString &action);

    UpdateInstaller m_installer;
    UrlOpener m_openUrl;
    bool m_progressOpen = false;
    double m_progress = -1;
    std::optional<UpdateInfo> m_failed;
    std::optional<UpdateInfo> m_waiting;
    // What the notice's action installs.
    std::optional<UpdateInfo> m_noticeUpdate;
    QString m_notice;
    QString m_noticeAction;
};

} // namespace zv
