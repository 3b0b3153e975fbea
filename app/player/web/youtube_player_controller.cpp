/*
 * Holds what does not depend on how a player is embedded: thumbnail addresses, the running test,
 * deferred deletion and the slot for the installed factory.
 */
#include "player/web/youtube_player_controller.h"

#include "core/image/artwork_image_provider.h"

#include <QLoggingCategory>

namespace zv {

Q_LOGGING_CATEGORY(lcYoutubeController, "zv.youtube.player")

QUrl YoutubePlayerController::thumbnailUrl() const
{
    return buildThumbnailUrl(ThumbnailFormat::webp, initialVideoId(), ThumbnailQuality::high);
}

QUrl YoutubePlayerController::thumbnailSource() const
{
    const QUrl url = thumbnailUrl();
    // An empty address stays empty instead of being wrapped in an artwork id.
    if (url.isEmpty())
        return {};
    // hqdefault is 480 wide.
    return artworkImageSource(ArtworkImageId{ArtworkRoute::Network, 480, 0, url.toString(QUrl::FullyEncoded)});
}

bool YoutubePlayerController::isRunning() const
{
    const PlayerState state = value().playerState;
    return state == PlayerState::playing || state == PlayerState::buffering;
}

void closeAndDelete(std::unique_ptr<YoutubePlayerController> controller)
{
    if (!controller)
        return;
    // The controller is a parameter, not a capture: parameters move into the coroutine's frame and
    // live until it finishes, while the lambda object is gone after this statement. A close that
    // throws is logged and deletion still follows.
    auto closing = [](std::unique_ptr<YoutubePlayerController> owned) -> QCoro::Task<void> {
        try {
            auto closed = owned->close();
            co_await std::move(closed);
        } catch (const std::exception &error) {
            qCDebug(lcYoutubeController) << "closing failed:" << error.what();
        }
        // Later, not here: the close may have been resumed from inside the controller's own code.
        owned.release()->deleteLater();
    }(std::move(controller));
    Q_UNUSED(closing);
}

YoutubePlayerFactory &youtubePlayerFactory()
{
    // Returned by reference, so assigning to the result installs the factory.
    static YoutubePlayerFactory factory;
    return factory;
}

bool embeddedYoutubePlayerAvailable()
{
    return bool(youtubePlayerFactory());
}

} // namespace zv
