#pragma once

#include "player/web/web_page_port.h"

#include <QString>
#include <QUrl>

namespace zv {

// Where the embedded player's page may go: its own page (about:blank or the base URL it was
// loaded with) and the embed and IFrame-script origins. Links the player draws are handled in
// place of following them: another video of the service loads in the same player, title, logo,
// watch-later and social links leave for the browser (http and https only), and a new window
// is never opened.
struct YoutubeNavigationDecision
{
    enum class Action { none, loadVideo, openExternally };

    bool allow = false;
    Action action = Action::none;
    // For loadVideo: the link's `v`, as it was written (the controller checks it).
    QString videoId;
    // For openExternally.
    QUrl url;

    bool operator==(const YoutubeNavigationDecision &) const = default;
};

struct YoutubeNavigationOrigins
{
    QUrl baseUrl;
    QUrl embedOrigin;
    QUrl apiScript;
};

YoutubeNavigationDecision decideYoutubeNavigation(const QUrl &url, WebPagePort::Request kind,
                                                  const YoutubeNavigationOrigins &origins);

} // namespace zv
