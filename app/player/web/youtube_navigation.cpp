/*
 * Sorts an address the page asks for into one of three outcomes: follow it, hand the controller an
 * action, or drop it. A link is first given a feature name, from its host, its query or its path,
 * and that name picks the action. Just addresses without such a name are tested against the
 * player's own origins. The code keeps no state, so the answer depends on the arguments alone.
 */
#include "player/web/youtube_navigation.h"

#include <QUrlQuery>

namespace zv {

namespace {

bool youtubeSameOrigin(const QUrl &a, const QUrl &b)
{
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme() == QLatin1String("https") ? 443 : url.scheme() == QLatin1String("http") ? 80 : -1);
    };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

bool youtubeOwnPage(const QUrl &url, const YoutubeNavigationOrigins &origins)
{
    if (url == QUrl(QStringLiteral("about:blank")))
        return true;
    // A trailing slash makes no difference here, but query and fragment must still match the base
    // address.
    if (origins.baseUrl.isValid() && url.adjusted(QUrl::StripTrailingSlash) == origins.baseUrl.adjusted(QUrl::StripTrailingSlash))
        return true;
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    return web && (youtubeSameOrigin(url, origins.embedOrigin) || youtubeSameOrigin(url, origins.apiScript));
}

} // namespace

YoutubeNavigationDecision decideYoutubeNavigation(const QUrl &url, WebPagePort::Request kind,
                                                  const YoutubeNavigationOrigins &origins)
{
    // Starts as not allowed with no action, so each early return drops the request.
    YoutubeNavigationDecision decision;
    if (!url.isValid() || url.isEmpty())
        return decision;
    const QUrlQuery query(url);
    const QString host = url.host().toLower();
    QString feature;
    // The host test comes first, so a social link stays social even when its query carries a
    // feature. A plain /watch?v=abc has none, gets emb_info and ends as loadVideo with "abc".
    if (host.contains(QLatin1String("facebook")) || host.contains(QLatin1String("twitter")))
        feature = QStringLiteral("social");
    else if (query.hasQueryItem(QStringLiteral("feature")))
        feature = query.queryItemValue(QStringLiteral("feature"), QUrl::FullyDecoded);
    else if (url.path() == QLatin1String("/watch"))
        feature = QStringLiteral("emb_info");
    else {
        // A new window is never opened, whatever it would show.
        decision.allow = kind == WebPagePort::Request::navigation && youtubeOwnPage(url, origins);
        return decision;
    }

    static const QStringList loadsHere = {QStringLiteral("emb_rel_pause"), QStringLiteral("emb_rel_end"),
                                          QStringLiteral("emb_info")};
    static const QStringList leaves = {QStringLiteral("emb_title"), QStringLiteral("emb_logo"), QStringLiteral("social"),
                                       QStringLiteral("wl_button")};
    // A feature in neither list matches no branch and is dropped.
    if (loadsHere.contains(feature)) {
        const QString v = query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
        if (!v.isEmpty()) {
            decision.action = YoutubeNavigationDecision::Action::loadVideo;
            decision.videoId = v;
        }
    } else if (leaves.contains(feature)) {
        // The desktop's opener would hand other schemes to whatever program claims them.
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) {
            decision.action = YoutubeNavigationDecision::Action::openExternally;
            decision.url = url;
        }
    }
    return decision;
}

} // namespace zv
