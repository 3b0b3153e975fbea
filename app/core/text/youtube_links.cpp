/*
 * Builds watch-page addresses, opens them through a replaceable launcher and maps player keys to
 * actions. A launcher that throws and one that answers false end in the same on-screen message.
 */
#include "core/text/youtube_links.h"

#include "core/i18n/locale_controller.h"

#include <QDesktopServices>
#include <QLoggingCategory>

namespace zv {

Q_LOGGING_CATEGORY(lcYoutubeLinks, "zv.youtube")

QUrl youtubeWatchUri(const QString &videoId)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("www.youtube.com"));
    url.setPath(QStringLiteral("/watch"));
    // The id "a&b" gives the query "v=a%26b"; strict mode takes that text as already encoded.
    url.setQuery(QStringLiteral("v=") + QString::fromLatin1(QUrl::toPercentEncoding(videoId)), QUrl::StrictMode);
    return url;
}

YoutubeLauncher &youtubeLauncher()
{
    static YoutubeLauncher launcher = [](QUrl url) -> QCoro::Task<bool> {
        co_return QDesktopServices::openUrl(url);
    };
    return launcher;
}

QCoro::Task<void> watchYoutubeInBrowser(YoutubeBrowserContext context, QString videoId)
{
    bool opened = false;
    try {
        // A copy, so replacing the launcher during the wait does not destroy the callable whose
        // coroutine is still running.
        const YoutubeLauncher launcher = youtubeLauncher();
        auto opening = launcher(youtubeWatchUri(videoId));
        opened = co_await std::move(opening);
    } catch (const std::exception &error) {
        qCWarning(lcYoutubeLinks) << "opening the browser failed:" << error.what();
    } catch (...) {
        qCWarning(lcYoutubeLinks) << "opening the browser failed";
    }
    // Tested after the wait, since the screen may close meanwhile and its QPointer then reads
    // null.
    if (opened || !context.screen || !context.showMessage)
        co_return;
    context.showMessage(uiText(QStringLiteral("could_not_open_browser")));
}

std::optional<PcYoutubeKey> pcYoutubeKeyAction(int key, bool enterToggles, bool arrowsSeek)
{
    if (key == Qt::Key_Space || key == Qt::Key_MediaTogglePlayPause)
        return PcYoutubeKey::playPause;
    // Without enterToggles these keys fall through to no action.
    if (enterToggles && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select))
        return PcYoutubeKey::playPause;
    if (arrowsSeek && key == Qt::Key_Left)
        return PcYoutubeKey::back;
    if (arrowsSeek && key == Qt::Key_Right)
        return PcYoutubeKey::forward;
    return std::nullopt;
}

} // namespace zv
