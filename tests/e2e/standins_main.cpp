// The stand-ins the whole-program tests point the real program at: an Xtream panel with one
// good line, a second panel whose line has expired, and an M3U host, all on 127.0.0.1. Prints
// one JSON line with their addresses and the line, then serves until it is ended.

#include "support/stand_in_server.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace zv::test;

namespace {

const char kPlaylist[] =
    "#EXTM3U\n"
    "#EXTINF:-1 tvg-id=\"one.e2e\" group-title=\"News\",E2E One\n"
    "http://127.0.0.1:9/one.ts\n"
    "#EXTINF:-1 tvg-id=\"two.e2e\" group-title=\"Sport\",E2E Two\n"
    "http://127.0.0.1:9/two.ts\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    XtreamPanelAccount good;
    good.username = QStringLiteral("e2e_user");
    good.password = QStringLiteral("Pa55-word");
    XtreamPanel panel;
    panel.setAccount(good);

    XtreamPanelAccount lapsed = good;
    lapsed.status = QStringLiteral("Expired");
    lapsed.expiry = 1'600'000'000;
    XtreamPanel expiredPanel;
    expiredPanel.setAccount(lapsed);

    StandInServer m3uHost;
    m3uHost.route("GET", QStringLiteral("/playlist.m3u"), StandInReply::text(kPlaylist, "audio/x-mpegurl"));

    const QJsonObject addresses{
        {QStringLiteral("xtream"), panel.baseUrl()},
        {QStringLiteral("expired"), expiredPanel.baseUrl()},
        {QStringLiteral("user"), good.username},
        {QStringLiteral("password"), good.password},
        {QStringLiteral("m3u"), m3uHost.url(QStringLiteral("/playlist.m3u")).toString()},
    };
    std::printf("%s\n", QJsonDocument(addresses).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return app.exec();
}
