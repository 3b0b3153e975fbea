// The host program: owns the application, the main window, the inhibitor and the quit flag,
// serves the window channel and loads the app library's root view.

#include "runner/host_main.h"
#include "startup/allocator_arenas.h"

#include "core/async/clock.h"
#include "player/web/web_youtube_player_controller.h"
#include "web/web_engine_page_port.h"

#include <QtWebEngineQuick>

int main(int argc, char *argv[])
{
    zv::limitAllocatorArenas();
    // Before the application exists, as WebEngine asks; it starts nothing until the first page.
    QtWebEngineQuick::initialize();
    // Trailers and the other embedded videos play in a web page of their own.
    zv::host::setPlatformPlugins([](QQmlEngine &engine) {
        zv::youtubePlayerFactory() = zv::webYoutubePlayerFactory(zv::webEnginePagePortFactory(engine), zv::systemClock());
    });
    return zv::host::runHost(argc, argv);
}
