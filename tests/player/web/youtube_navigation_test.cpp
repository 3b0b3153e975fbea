#include "player/web/youtube_navigation.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using Action = YoutubeNavigationDecision::Action;

TEST(YoutubeNavigationTest, OnlyThePlayersOwnPagesPassAndLinksActByTheirFeature)
{
    const YoutubeNavigationOrigins origins{QUrl(QStringLiteral("https://www.youtube-nocookie.com/")),
                                           QUrl(QStringLiteral("https://www.youtube-nocookie.com")),
                                           QUrl(QStringLiteral("https://www.youtube.com/iframe_api"))};
    struct Case
    {
        const char *url;
        bool allowed;
        Action action;
        const char *target;
    };
    const QList<Case> cases = {
        {"about:blank", true, Action::none, ""},
        {"https://www.youtube-nocookie.com/", true, Action::none, ""},
        {"https://www.youtube-nocookie.com", true, Action::none, ""},
        {"https://www.youtube-nocookie.com/embed/ab-cd_ef?enablejsapi=1", true, Action::none, ""},
        {"https://www.youtube.com/s/player/base.js", true, Action::none, ""},
        {"https://www.youtube.com/watch?v=X1", false, Action::loadVideo, "X1"},
        {"https://www.youtube.com/watch", false, Action::none, ""},
        {"https://www.youtube.com/x?feature=emb_rel_end&v=Y2", false, Action::loadVideo, "Y2"},
        {"https://www.youtube.com/x?feature=emb_rel_pause&v=Y3", false, Action::loadVideo, "Y3"},
        {"https://www.youtube.com/x?feature=emb_title", false, Action::openExternally, "https://www.youtube.com/x?feature=emb_title"},
        {"https://www.youtube.com/x?feature=emb_logo", false, Action::openExternally, "https://www.youtube.com/x?feature=emb_logo"},
        {"https://www.youtube.com/x?feature=wl_button", false, Action::openExternally, "https://www.youtube.com/x?feature=wl_button"},
        {"https://mobile.twitter.com/intent", false, Action::openExternally, "https://mobile.twitter.com/intent"},
        {"https://www.facebook.com/share", false, Action::openExternally, "https://www.facebook.com/share"},
        {"https://www.youtube.com/x?feature=foo", false, Action::none, ""},
        // The opener only gets web addresses.
        {"ftp://twitter.example/x", false, Action::none, ""},
        {"intent://x?feature=emb_title", false, Action::none, ""},
        // Short links are hosts like any other.
        {"https://youtu.be/ab-cd_ef", false, Action::none, ""},
        {"javascript:alert(1)", false, Action::none, ""},
        {"file:///etc/passwd", false, Action::none, ""},
        {"data:text/html,<b>x</b>", false, Action::none, ""},
        {"http://example.org/", false, Action::none, ""},
        {"https://other.example/", false, Action::none, ""},
        {"http://www.youtube-nocookie.com/", false, Action::none, ""},
        {"https://www.youtube-nocookie.com:8443/", false, Action::none, ""},
        {"", false, Action::none, ""},
    };
    for (const Case &c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        for (const WebPagePort::Request kind : {WebPagePort::Request::navigation, WebPagePort::Request::newWindow}) {
            const bool asWindow = kind == WebPagePort::Request::newWindow;
            const YoutubeNavigationDecision decision = decideYoutubeNavigation(url, kind, origins);
            EXPECT_EQ(decision.allow, c.allowed && !asWindow) << c.url << (asWindow ? " (new window)" : "");
            EXPECT_EQ(decision.action, c.action) << c.url << (asWindow ? " (new window)" : "");
            if (c.action == Action::loadVideo) {
                EXPECT_EQ(decision.videoId, QString::fromUtf8(c.target)) << c.url;
            }
            if (c.action == Action::openExternally) {
                EXPECT_EQ(decision.url, QUrl(QString::fromUtf8(c.target))) << c.url;
            }
        }
    }
}

} // namespace
} // namespace zv::test
