// The stand-ins the whole-program tests point the real program at: an Xtream panel with one
// good line, a second panel whose line has expired, and an M3U host, all on 127.0.0.1. The good
// panel has three live categories whose channels stream, in turn, the red-over-blue pattern and
// plain green, paced like live TV, and a guide around the real now; a control server answers, by
// stream id, how often each stream was asked for and how many of its answers ran at once at most,
// under "mostOpenAtOnce" the most live streams open at once and under "openNow" those open now
// (GET /streams), and which
// catch-up addresses were asked for (GET /timeshift), which play a
// 120 s film; films and episodes play the pattern; a host serves the diagnostics autoplay's stream.
// POST /guide/anchor?ahead=<seconds> moves the guide's programme boundaries that far past the
// moment it is asked, for the guides asked for from then on, so a programme begins seconds after
// a scenario has set a reminder on it; GET /guide lists the stream ids whose guide was asked
// for, oldest first; POST /panel/expire has the good line's account report that it ran out a day
// before the call (exp_date), its status unchanged; GET /catalogue lists the film and series list requests. The maker's service
// stand-in ("service", for ZV_SERVICE_BASE) is scripted through the control server: POST
// /service/arm?key=<command>[&value=<JSON>][&device=<id>] adds a command to the next heartbeat
// answer (value true when none is given), POST /service/answer?path=<name>&json=<JSON> sets what
// that path answers from then on, GET /service/calls[?path=<name>] lists the calls it
// received ({path, status, query, body, answer}) and GET /service/keys the keys it issued; its
// hub.php serves the fixture hub (HubFixture::small() with a 300-item "Long Watch" collection,
// id 950, added to comedy), so a scenario pages a collection past offset 50 and 100. GET
// /service/link-code?device=<id> answers the link code and PIN a device's page shows. The video
// service stand-in ("videoOrigin", "videoScript", for the ZV_YOUTUBE_* hosts) plays the trailer
// of the first film the Movies tab lists and fails that of the second with error 101; GET
// /video/log lists what its player page did, commands and events in order. GET /live lists the
// panel's live stream requests ({user, stream, at}). Prints one JSON line with the addresses,
// the line and the pattern channels' source file ("patternLive"), then serves until it is ended.
// ZV_STANDINS_MAX_CONNECTIONS sets the good line's max_connections (1 unless set).
// ZV_STANDINS_CAST_LOG=<file> (or ZV_STANDINS_CAST_PORT=<port>) also starts a fake Cast receiver
// on 127.0.0.1 (on that port, else an ephemeral one; "castPort" in the JSON line) that appends
// every message it receives to the file as one JSON line, for a whole-program casting run.
// ZV_STANDINS_CAST_FETCH=1 has that receiver fetch what each LOAD names before it answers (the
// playlists and two segments, each fetch logged to the same file), as a TV's player would.
// ZV_STANDINS_LIVE_PACE=<factor> serves the live channels at that many times their rate, held
// exactly however busy the machine is, so a relay's first segments come well within its wait.
// ZV_STANDINS_SHARES=1 names the good panel's first channel "Alpha News One HD" and starts a
// friend's panel ("sharerXtream", its line "sharerUser" / "sharerPassword") whose channels carry
// other names ("UK: Alpha News 1 FHD" first), stream ids and guide ids. POST
// /service/friends-as?device=<id>&json=<fields> runs one friends.php operation as that device
// and answers what it would get; GET /service/friend-code?device=<id> answers its friend code.

#include "support/fake_cast_receiver.h"
#include "support/maker_service_standin.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"
#include "support/video_api_stand_in.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <memory>

using namespace zv::test;

namespace {

const char kPlaylist[] =
    "#EXTM3U\n"
    "#EXTINF:-1 tvg-id=\"one.e2e\" group-title=\"News\",E2E One\n"
    "http://127.0.0.1:9/one.ts\n"
    "#EXTINF:-1 tvg-id=\"two.e2e\" group-title=\"Sport\",E2E Two\n"
    "http://127.0.0.1:9/two.ts\n";

// The live list of `catalogue` (of one category, or all) with each channel passed through
// `rename`, as a panel that names its channels its own way answers it.
QByteArray renamedLiveStreams(const XtreamCatalogue &catalogue, const QString &categoryId,
                              const std::function<void(QJsonObject &)> &rename)
{
    QJsonArray channels = QJsonDocument::fromJson(catalogue.liveStreamsJson(categoryId)).array();
    for (qsizetype i = 0; i < channels.size(); ++i) {
        QJsonObject channel = channels.at(i).toObject();
        rename(channel);
        channels.replace(i, channel);
    }
    return QJsonDocument(channels).toJson(QJsonDocument::Compact);
}

// Scripts the panel's live lists, whole and per category, through `rename`.
void renameLivePanel(XtreamPanel &panel, const XtreamCatalogue &catalogue, const std::function<void(QJsonObject &)> &rename)
{
    panel.setAnswer(QStringLiteral("get_live_streams"), QString(), renamedLiveStreams(catalogue, QString(), rename));
    for (int c = 0; c < catalogue.liveCategories; ++c) {
        const QString id = XtreamCatalogue::liveCategoryId(c);
        panel.setAnswer(QStringLiteral("get_live_streams"), id, renamedLiveStreams(catalogue, id, rename));
    }
}

QString standinStreamIdOf(const QJsonObject &channel)
{
    const QJsonValue id = channel.value(QStringLiteral("stream_id"));
    return id.isString() ? id.toString() : QString::number(id.toInteger());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The media are made once per build folder, as for the other tests.
    if (qEnvironmentVariableIsEmpty("ZV_BUILD_DIR"))
        qputenv("ZV_BUILD_DIR", ZV_TEST_BUILD_DIR);

    XtreamPanelAccount good;
    good.username = QStringLiteral("e2e_user");
    good.password = QStringLiteral("Pa55-word");
    XtreamPanel panel;
    // The catalogue benches ask for a large catalogue.
    const auto sized = [](const char *name, int fallback) {
        const int value = qEnvironmentVariableIntValue(name);
        return value > 0 ? value : fallback;
    };
    // The line's max_connections (multi-view asks first on a line of one).
    good.maxConnections = sized("ZV_STANDINS_MAX_CONNECTIONS", good.maxConnections);
    panel.setAccount(good);
    XtreamCatalogue catalogue;
    catalogue.liveCategories = sized("ZV_STANDINS_LIVE_CATEGORIES", 3);
    catalogue.liveChannels = sized("ZV_STANDINS_CHANNELS", 12);
    catalogue.newsEvery = sized("ZV_STANDINS_NEWS_EVERY", 0);
    catalogue.movies = sized("ZV_STANDINS_MOVIES", catalogue.movies);
    catalogue.vodCategories = sized("ZV_STANDINS_VOD_CATEGORIES", catalogue.vodCategories);
    catalogue.series = sized("ZV_STANDINS_SERIES", catalogue.series);
    catalogue.seriesCategories = sized("ZV_STANDINS_SERIES_CATEGORIES", catalogue.seriesCategories);
    catalogue.freshVodCategories = sized("ZV_STANDINS_FRESH_VOD_CATEGORIES", catalogue.freshVodCategories);
    catalogue.freshSeriesCategories = sized("ZV_STANDINS_FRESH_SERIES_CATEGORIES", catalogue.freshSeriesCategories);
    // The films the Movies tab lists first (the newest) have trailers: the first plays, the
    // second fails as one that may not be embedded does.
    const int playingFilm = catalogue.movies - 1;
    const int failingFilm = catalogue.movies - 2;
    const QString playingTrailer = QStringLiteral("trailerPlay");
    const QString failingTrailer = QStringLiteral("trailerFail");
    catalogue.movieTrailers.insert(playingFilm, playingTrailer);
    catalogue.movieTrailers.insert(failingFilm, failingTrailer);
    // The guide runs around the real now, so the guides have programmes on air, to come and,
    // for the archived channels, finished ones to replay.
    catalogue.guideAnchor = QDateTime::currentSecsSinceEpoch();
    panel.setCatalogue(catalogue);

    const auto streamPath = [good](int index) {
        return QStringLiteral("/live/%1/%2/%3.ts").arg(good.username, good.password, XtreamCatalogue::liveStreamId(index));
    };
    // Streams for the first channels only: each holds its own copy of the media, and no
    // scenario plays one further down a large list.
    const int streamed = std::min(catalogue.liveChannels, 12);
    const TestMedia &media = TestMedia::shared();
    if (media.ok()) {
        StandInChannel pattern;
        pattern.file = media.patternLiveTs;
        pattern.bytesPerSecond = media.patternLiveTsBytesPerSecond;
        StandInChannel green;
        green.file = media.greenLiveTs;
        green.bytesPerSecond = media.greenLiveTsBytesPerSecond;
        if (const double pace = qEnvironmentVariable("ZV_STANDINS_LIVE_PACE").toDouble(); pace > 0) {
            pattern.pacedBytesPerSecond = pace * media.patternLiveTsBytesPerSecond;
            green.pacedBytesPerSecond = pace * media.greenLiveTsBytesPerSecond;
        }
        // Within a category the channels alternate, so a zap to the next one changes colour.
        for (int i = 0; i < streamed; ++i)
            serveLive(panel.server(), streamPath(i), (i / catalogue.liveCategories) % 2 ? green : pattern);
        // Every catch-up slice plays a 120 s film from its beginning, whole, without byte
        // ranges, as a panel's replay does: a skip that lands late in a slice's first minute
        // still has a minute to play.
        const auto replay = std::make_shared<QByteArray>(readFile(media.twoAudioTs));
        panel.server().route("GET", QStringLiteral("/timeshift/"), [replay](const StandInRequest &) {
            StandInReply reply;
            reply.body = *replay;
            reply.headers.set("Content-Type", "video/mp2t");
            return reply;
        }, StandInServer::PathMatch::Prefix);
        const auto archive = std::make_shared<QByteArray>(readFile(media.patternLiveTs));
        // Every film and episode plays the pattern too, whatever its container's name says,
        // with byte ranges from "bytes=N-", so that a resumed film can start part-way.
        for (const QString &kind : {QStringLiteral("movie"), QStringLiteral("series")}) {
            panel.server().route("GET", QStringLiteral("/%1/%2/%3/").arg(kind, good.username, good.password),
                                 [archive](const StandInRequest &request) {
                                     StandInReply reply;
                                     reply.headers.set("Content-Type", "video/mp2t");
                                     reply.headers.set("Accept-Ranges", "bytes");
                                     const QByteArray range = request.headers.value("Range");
                                     bool ok = false;
                                     const qint64 first = range.startsWith("bytes=") ? range.mid(6).split('-').value(0).toLongLong(&ok) : 0;
                                     if (!ok || first <= 0) {
                                         reply.body = *archive;
                                         return reply;
                                     }
                                     if (first >= archive->size()) {
                                         reply.status = 416;
                                         reply.headers.set("Content-Range", "bytes */" + QByteArray::number(archive->size()));
                                         return reply;
                                     }
                                     reply.status = 206;
                                     reply.headers.set("Content-Range", "bytes " + QByteArray::number(first) + '-'
                                                                            + QByteArray::number(archive->size() - 1) + '/'
                                                                            + QByteArray::number(archive->size()));
                                     reply.body = archive->mid(first);
                                     return reply;
                                 }, StandInServer::PathMatch::Prefix);
        }
    }
    panel.server().countActiveRequestsUnder(QStringLiteral("/live/"));
    StandInServer control;
    control.route("GET", QStringLiteral("/streams"), [&panel, streamed, streamPath](const StandInRequest &) {
        QJsonObject answer{{QStringLiteral("mostOpenAtOnce"), panel.server().maxActiveRequestsUnder(QStringLiteral("/live/"))},
                           {QStringLiteral("openNow"), panel.server().activeRequestsUnder(QStringLiteral("/live/"))}};
        for (int i = 0; i < streamed; ++i) {
            const QString path = streamPath(i);
            const int requests = static_cast<int>(panel.server().requestsTo(path).size());
            if (requests > 0)
                answer.insert(XtreamCatalogue::liveStreamId(i),
                              QJsonObject{{QStringLiteral("requests"), requests},
                                          {QStringLiteral("maxActive"), panel.server().maxActiveRequestsTo(path)}});
        }
        return StandInReply::text(QJsonDocument(answer).toJson(QJsonDocument::Compact), "application/json");
    });
    // The live stream requests, oldest first, each with the line's user name and the stream id
    // its path names.
    control.route("GET", QStringLiteral("/live"), [&panel](const StandInRequest &) {
        QJsonArray asked;
        for (const StandInRequest &request : panel.server().requests()) {
            const QStringList parts = request.path.split(QLatin1Char('/'));
            // "", "live", user, password, "<id>.ts"
            if (parts.size() != 5 || parts.at(1) != QLatin1String("live"))
                continue;
            QString stream = parts.at(4);
            stream.truncate(stream.lastIndexOf(QLatin1Char('.')));
            asked.append(QJsonObject{{QStringLiteral("user"), parts.at(2)},
                                     {QStringLiteral("stream"), stream},
                                     {QStringLiteral("at"), qint64(request.receivedMicros)}});
        }
        return StandInReply::text(QJsonDocument(asked).toJson(QJsonDocument::Compact), "application/json");
    });
    // The catch-up addresses the panel was asked for, oldest first.
    control.route("GET", QStringLiteral("/timeshift"), [&panel](const StandInRequest &) {
        QJsonArray paths;
        for (const StandInRequest &request : panel.server().requests())
            if (request.path.startsWith(QLatin1String("/timeshift/")))
                paths.append(request.path);
        return StandInReply::text(QJsonDocument(paths).toJson(QJsonDocument::Compact), "application/json");
    });

    // The film and series list requests, oldest first, with their category ("" for a whole
    // list) and when each had arrived (monotonic microseconds).
    control.route("GET", QStringLiteral("/catalogue"), [&panel](const StandInRequest &) {
        QJsonArray asked;
        for (const StandInRequest &request : panel.server().requests()) {
            const QString action = request.queryValue(QStringLiteral("action"));
            if (action == QLatin1String("get_vod_streams") || action == QLatin1String("get_series"))
                asked.append(QJsonObject{{QStringLiteral("action"), action},
                                         {QStringLiteral("category"), request.queryValue(QStringLiteral("category_id"))},
                                         {QStringLiteral("at"), qint64(request.receivedMicros)}});
        }
        return StandInReply::text(QJsonDocument(asked).toJson(QJsonDocument::Compact), "application/json");
    });

    control.route("POST", QStringLiteral("/guide/anchor"), [&panel](const StandInRequest &request) {
        bool ok = false;
        const qint64 ahead = request.queryValue(QStringLiteral("ahead")).toLongLong(&ok);
        if (!ok)
            return StandInReply::withStatus(400);
        XtreamCatalogue moved = panel.catalogue();
        moved.guideAnchor = QDateTime::currentSecsSinceEpoch() + ahead;
        panel.setCatalogue(moved);
        return StandInReply::text(QJsonDocument(QJsonObject{{QStringLiteral("anchor"), moved.guideAnchor}})
                                      .toJson(QJsonDocument::Compact),
                                  "application/json");
    });
    control.route("POST", QStringLiteral("/panel/expire"), [&panel](const StandInRequest &) {
        XtreamPanelAccount lapsing = panel.account();
        lapsing.expiry = QDateTime::currentSecsSinceEpoch() - 24 * 3600;
        panel.setAccount(lapsing);
        return StandInReply::text(QJsonDocument(QJsonObject{{QStringLiteral("expiry"), lapsing.expiry}})
                                      .toJson(QJsonDocument::Compact),
                                  "application/json");
    });
    control.route("GET", QStringLiteral("/guide"), [&panel](const StandInRequest &) {
        QJsonArray asked;
        for (const StandInRequest &request : panel.server().requests()) {
            const QString action = request.queryValue(QStringLiteral("action"));
            if (action == QLatin1String("get_short_epg") || action == QLatin1String("get_simple_data_table"))
                asked.append(request.queryValue(QStringLiteral("stream_id")));
        }
        return StandInReply::text(QJsonDocument(asked).toJson(QJsonDocument::Compact), "application/json");
    });

    MakerServiceStandIn service;
    HubFixture hub = HubFixture::small();
    hub.addCollection(QStringLiteral("comedy"), 950, QStringLiteral("Long Watch"), 300, QStringLiteral("lw"));
    service.setHub(hub);
    // The trending shorts: plain ids, hashtags on some titles, one title of hashtags alone.
    const QStringList shortIds{QStringLiteral("shortClip01"), QStringLiteral("shortClip02"), QStringLiteral("shortClip03"),
                               QStringLiteral("shortClip04"), QStringLiteral("shortClip05")};
    const QStringList shortTitles{QStringLiteral("Morning surf #waves #sea"), QStringLiteral("Harbour at dusk"),
                                  QStringLiteral("#fyp #viral"), QStringLiteral("City lights #night"),
                                  QStringLiteral("Mountain trail")};
    const QStringList shortChannels{QStringLiteral("Surf Daily"), QStringLiteral("Port Views"), QStringLiteral("Coast Cams"),
                                    QStringLiteral("Night Walks"), QStringLiteral("Trail Notes")};
    QJsonArray shortClips;
    for (qsizetype i = 0; i < shortIds.size(); ++i)
        shortClips.append(QJsonObject{{QStringLiteral("id"), shortIds[i]},
                                      {QStringLiteral("title"), shortTitles[i]},
                                      {QStringLiteral("channel"), shortChannels[i]}});
    service.setAnswer(QStringLiteral("shorts"), QJsonObject{{QStringLiteral("clips"), shortClips}});
    control.route("POST", QStringLiteral("/service/arm"), [&service](const StandInRequest &request) {
        const QString key = request.queryValue(QStringLiteral("key"));
        if (key.isEmpty())
            return StandInReply::withStatus(400);
        const QString valueText = request.queryValue(QStringLiteral("value"));
        QJsonValue value(true);
        if (!valueText.isEmpty()) {
            // A bare word that is not JSON goes as a text.
            const QJsonDocument parsed = QJsonDocument::fromJson("[" + valueText.toUtf8() + "]");
            value = parsed.isArray() ? parsed.array().at(0) : QJsonValue(valueText);
        }
        service.armHeartbeatCommand(key, value, request.queryValue(QStringLiteral("device")));
        return StandInReply::text(R"({"ok":true})", "application/json");
    });
    control.route("POST", QStringLiteral("/service/answer"), [&service](const StandInRequest &request) {
        const QString path = request.queryValue(QStringLiteral("path"));
        if (path.isEmpty())
            return StandInReply::withStatus(400);
        service.setAnswerText(path, request.queryValue(QStringLiteral("json")).toUtf8());
        return StandInReply::text(R"({"ok":true})", "application/json");
    });
    control.route("GET", QStringLiteral("/service/calls"), [&service](const StandInRequest &request) {
        QJsonArray calls;
        for (const ServiceCall &call : service.calls(request.queryValue(QStringLiteral("path")))) {
            QJsonObject query;
            for (const auto &[name, value] : call.query)
                query.insert(name, value);
            calls.append(QJsonObject{{QStringLiteral("path"), call.path},
                                     {QStringLiteral("status"), call.status},
                                     {QStringLiteral("query"), query},
                                     {QStringLiteral("userAgent"), QString::fromUtf8(call.headers.value("User-Agent"))},
                                     {QStringLiteral("body"), call.json()},
                                     {QStringLiteral("answer"), QJsonDocument::fromJson(call.answer).object()}});
        }
        return StandInReply::text(QJsonDocument(calls).toJson(QJsonDocument::Compact), "application/json");
    });
    // The device's link code and PIN, those its own page shows (made on first asking).
    control.route("GET", QStringLiteral("/service/link-code"), [&service](const StandInRequest &request) {
        const QString device = request.queryValue(QStringLiteral("device"));
        if (device.isEmpty())
            return StandInReply::withStatus(400);
        const auto [code, pin] = service.linkCodeOf(device);
        return StandInReply::text(QJsonDocument(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("pin"), pin}})
                                      .toJson(QJsonDocument::Compact),
                                  "application/json");
    });
    control.route("GET", QStringLiteral("/service/keys"), [&service](const StandInRequest &) {
        return StandInReply::text(QJsonDocument(QJsonArray::fromStringList(service.issuedKeys())).toJson(QJsonDocument::Compact),
                                  "application/json");
    });

    // A fault on one service path (status 0 clears it), for every caller or one device, past
    // `skip` calls, to calls of one body "action" when named; with `delay` (ms) the answer is
    // made at once and held back that long, with status 0 meaning the normal answer.
    control.route("POST", QStringLiteral("/service/fault"), [&service](const StandInRequest &request) {
        const QString path = request.queryValue(QStringLiteral("path"));
        if (path.isEmpty())
            return StandInReply::withStatus(400);
        const int status = request.queryValue(QStringLiteral("status")).toInt();
        const int delayMs = request.queryValue(QStringLiteral("delay")).toInt();
        if (status == 0 && delayMs == 0) {
            service.clearFault(path);
        } else {
            bool counted = false;
            const int times = request.queryValue(QStringLiteral("times")).toInt(&counted);
            service.setFault(path, ServiceFault{.status = status, .delayMs = delayMs, .times = counted ? times : -1,
                                                .deviceId = request.queryValue(QStringLiteral("device")),
                                                .skip = request.queryValue(QStringLiteral("skip")).toInt(),
                                                .action = request.queryValue(QStringLiteral("action"))});
        }
        return StandInReply::text(R"({"ok":true})", "application/json");
    });
    // The device's sync snapshot as the service holds it, and the account's deletion log.
    control.route("GET", QStringLiteral("/service/snapshot"), [&service](const StandInRequest &request) {
        return StandInReply::text(QJsonDocument(service.syncSnapshotOf(request.queryValue(QStringLiteral("device"))))
                                      .toJson(QJsonDocument::Compact),
                                  "application/json");
    });
    control.route("GET", QStringLiteral("/service/deletions"), [&service](const StandInRequest &) {
        QJsonArray log;
        for (const QJsonObject &entry : service.deletionLog())
            log.append(entry);
        return StandInReply::text(QJsonDocument(log).toJson(QJsonDocument::Compact), "application/json");
    });

    VideoApiStandIn video;
    video.setReaction(playingTrailer,
                      QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("onStateChange")},
                                             {QStringLiteral("data"), 1},
                                             {QStringLiteral("set"), QJsonObject{{QStringLiteral("title"), QStringLiteral("The Trailer")},
                                                                                 {QStringLiteral("author"), QStringLiteral("The Studio")},
                                                                                 {QStringLiteral("duration"), 150}}}}});
    video.setReaction(failingTrailer, QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("onError")},
                                                             {QStringLiteral("data"), 101}}});
    // The shorts play as soon as they are loaded.
    for (const QString &id : shortIds)
        video.setReaction(id, QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("onStateChange")},
                                                      {QStringLiteral("data"), 1},
                                                      {QStringLiteral("set"), QJsonObject{{QStringLiteral("duration"), 30}}}}});
    control.route("GET", QStringLiteral("/video/log"), [&video](const StandInRequest &) {
        QJsonArray entries;
        for (const QJsonObject &entry : video.log())
            entries.append(entry);
        return StandInReply::text(QJsonDocument(entries).toJson(QJsonDocument::Compact), "application/json");
    });

    XtreamPanelAccount lapsed = good;
    lapsed.status = QStringLiteral("Expired");
    lapsed.expiry = 1'600'000'000;
    XtreamPanel expiredPanel;
    expiredPanel.setAccount(lapsed);

    // The diagnostics autoplay's film: the pattern at its own rate, held back 3 s at about 10 s.
    StandInServer diagHost;
    if (media.ok()) {
        StandInChannel held;
        held.file = media.patternLiveTs;
        held.bytesPerSecond = media.patternLiveTsBytesPerSecond;
        held.pauseAfterBytes = static_cast<qint64>(10 * media.patternLiveTsBytesPerSecond);
        held.pauseMs = 3000;
        serveFilm(diagHost, QStringLiteral("/diag/1.ts"), held);
    }

    StandInServer m3uHost;
    m3uHost.route("GET", QStringLiteral("/playlist.m3u"), StandInReply::text(kPlaylist, "audio/x-mpegurl"));

    std::unique_ptr<FakeCastReceiver> castReceiver;
    if (qEnvironmentVariableIsSet("ZV_STANDINS_CAST_LOG") || qEnvironmentVariableIsSet("ZV_STANDINS_CAST_PORT")) {
        FakeCastScript script;
        script.fetchesMedia = qEnvironmentVariableIntValue("ZV_STANDINS_CAST_FETCH") == 1;
        castReceiver = std::make_unique<FakeCastReceiver>(script, quint16(qEnvironmentVariableIntValue("ZV_STANDINS_CAST_PORT")));
        if (!qEnvironmentVariableIsEmpty("ZV_STANDINS_CAST_LOG"))
            castReceiver->setLogFile(qEnvironmentVariable("ZV_STANDINS_CAST_LOG"));
    }

    // A friend's panel and the receiver's channel its first channel stands for.
    const bool shares = qEnvironmentVariableIntValue("ZV_STANDINS_SHARES") == 1;
    const QString firstStream = XtreamCatalogue::liveStreamId(0);
    XtreamPanelAccount sharer = good;
    sharer.username = QStringLiteral("friend_user");
    sharer.password = QStringLiteral("Fr1end-line");
    XtreamPanel sharerPanel;
    if (shares) {
        renameLivePanel(panel, catalogue, [firstStream](QJsonObject &channel) {
            if (standinStreamIdOf(channel) == firstStream)
                channel.insert(QStringLiteral("name"), QStringLiteral("Alpha News One HD"));
        });
        sharerPanel.setAccount(sharer);
        sharerPanel.setCatalogue(catalogue);
        renameLivePanel(sharerPanel, catalogue, [firstStream](QJsonObject &channel) {
            const QString id = standinStreamIdOf(channel);
            channel.insert(QStringLiteral("name"), id == firstStream ? QStringLiteral("UK: Alpha News 1 FHD")
                                                                     : QStringLiteral("UK: ") + channel.value(QStringLiteral("name")).toString());
            channel.insert(QStringLiteral("epg_channel_id"), QStringLiteral("uk.friend.") + id);
            channel.insert(QStringLiteral("stream_id"), 60000 + id.toInt());
        });
    }
    control.route("POST", QStringLiteral("/service/friends-as"), [&service](const StandInRequest &request) {
        const QString device = request.queryValue(QStringLiteral("device"));
        const QJsonDocument fields = QJsonDocument::fromJson(request.queryValue(QStringLiteral("json")).toUtf8());
        if (device.isEmpty() || !fields.isObject())
            return StandInReply::withStatus(400);
        return StandInReply::text(QJsonDocument(service.friendsAs(device, fields.object())).toJson(QJsonDocument::Compact),
                                  "application/json");
    });
    control.route("GET", QStringLiteral("/service/friend-code"), [&service](const StandInRequest &request) {
        const QString device = request.queryValue(QStringLiteral("device"));
        if (device.isEmpty())
            return StandInReply::withStatus(400);
        return StandInReply::text(QJsonDocument(QJsonObject{{QStringLiteral("code"), service.friendCodeOf(device)}})
                                      .toJson(QJsonDocument::Compact),
                                  "application/json");
    });

    QJsonObject addresses{
        {QStringLiteral("xtream"), panel.baseUrl()},
        {QStringLiteral("expired"), expiredPanel.baseUrl()},
        {QStringLiteral("user"), good.username},
        {QStringLiteral("password"), good.password},
        {QStringLiteral("m3u"), m3uHost.url(QStringLiteral("/playlist.m3u")).toString()},
        {QStringLiteral("control"), control.url(QStringLiteral("/")).toString()},
        {QStringLiteral("service"), service.base().toString()},
        {QStringLiteral("diag"), diagHost.url(QStringLiteral("/diag/1.ts")).toString()},
        {QStringLiteral("media"), media.ok()},
        {QStringLiteral("patternLive"), media.patternLiveTs},
        {QStringLiteral("videoOrigin"), video.embedOrigin().toString()},
        {QStringLiteral("videoScript"), video.apiScript().toString()},
        {QStringLiteral("videoThumbs"), video.thumbnailOrigin().toString()},
        {QStringLiteral("trailerFilm"), catalogue.movieTitle(playingFilm)},
        {QStringLiteral("trailerId"), playingTrailer},
        {QStringLiteral("failingTrailerFilm"), catalogue.movieTitle(failingFilm)},
        {QStringLiteral("failingTrailerId"), failingTrailer},
        {QStringLiteral("shortIds"), QJsonArray::fromStringList(shortIds)},
        {QStringLiteral("castPort"), castReceiver ? int(castReceiver->port()) : 0},
    };
    if (shares) {
        addresses.insert(QStringLiteral("sharerXtream"), sharerPanel.baseUrl());
        addresses.insert(QStringLiteral("sharerUser"), sharer.username);
        addresses.insert(QStringLiteral("sharerPassword"), sharer.password);
    }
    std::printf("%s\n", QJsonDocument(addresses).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return app.exec();
}
