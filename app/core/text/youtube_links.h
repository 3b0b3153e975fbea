#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace zv {

// https://www.youtube.com/watch with the id as its one `v` value, percent-encoded, so an id
// holding "&", "=" or "#" adds no parameter and no fragment.
QUrl youtubeWatchUri(const QString &videoId);

// Opens an address outside the program; true when it was opened.
using YoutubeLauncher = std::function<QCoro::Task<bool>(QUrl)>;
// The process-wide launcher: the desktop's URL opener unless replaced (tests do). UI thread.
YoutubeLauncher &youtubeLauncher();

// Where watchYoutubeInBrowser may answer: the screen that asked, gone once it has closed, and
// its short-message area (empty when it has none).
struct YoutubeBrowserContext
{
    QPointer<QObject> screen;
    std::function<void(const QString &)> showMessage;
};

// Opens the video's watch page; when that fails and the screen is still there, shows
// "Could not open the browser." once.
QCoro::Task<void> watchYoutubeInBrowser(YoutubeBrowserContext context, QString videoId);

// The keys of an embedded YouTube player; the order is part of the contract.
enum class PcYoutubeKey { playPause, back, forward };

// Space and Media Play/Pause always; Return, keypad Enter and Select with `enterToggles`; Left
// and Right with `arrowsSeek`. Keys are Qt::Key values.
std::optional<PcYoutubeKey> pcYoutubeKeyAction(int key, bool enterToggles, bool arrowsSeek);

// The embedded player as the key wrapper drives it. Every call may fail while the page is not
// ready.
class YoutubeKeyPlayer
{
public:
    virtual ~YoutubeKeyPlayer() = default;
    virtual QCoro::Task<double> currentTime() = 0;
    virtual QCoro::Task<void> seekTo(double seconds) = 0;
    virtual QCoro::Task<void> playVideo() = 0;
    virtual QCoro::Task<void> pauseVideo() = 0;
    // The current player state is playing or buffering.
    virtual bool isRunning() const = 0;
};

} // namespace zv

