#include "data/models/live_channel.h"

#include "data/models/model_json.h"

using namespace zv;
using namespace Qt::StringLiterals;

namespace {

LiveChannel channel(const QByteArray &json)
{
    return LiveChannel::fromJson(jsonObject(json));
}

LiveChannel roundTrip(const LiveChannel &c)
{
    return LiveChannel::fromJson(jsonObject(c.toCacheJson()));
}

} // namespace

TEST(LiveChannel, ReadsAPanelRowWithNumbersAndTextsMixed)
{
    const LiveChannel c = channel(R"({"num": "7", "name": " BBC One HD ", "stream_type": "live",
        "stream_id": 1234, "stream_icon": "http://logo/bbc.png", "epg_channel_id": "bbc1.uk",
        "added": "1700000000", "is_adult": "0", "category_id": 12, "tv_archive": 1,
        "direct_source": "", "tv_archive_duration": "7"})");
    EXPECT_EQ(c.streamId(), u"1234"_s);
    EXPECT_EQ(c.name(), u"BBC One HD"_s);
    EXPECT_EQ(c.streamIcon(), u"http://logo/bbc.png"_s);
    EXPECT_EQ(c.epgChannelId(), u"bbc1.uk"_s);
    EXPECT_EQ(c.categoryId(), u"12"_s);
    EXPECT_EQ(c.num(), 7);
    EXPECT_EQ(c.added(), 1700000000);
    EXPECT_TRUE(c.tvArchive());
    EXPECT_FALSE(c.isAdult());
    EXPECT_EQ(c.streamUrl(), std::nullopt);
    EXPECT_EQ(c.playlistId(), std::nullopt);
    EXPECT_TRUE(c.streamHeaders().isEmpty());
    EXPECT_EQ(c.toString(), u"LiveChannel(1234, BBC One HD)"_s);
}

TEST(LiveChannel, MissingFieldsTakeTheirDefaults)
{
    for (const QByteArray json : {"{}", R"({"stream_id": null, "name": "  ", "num": "n/a"})"}) {
        SCOPED_TRACE(json.constData());
        const LiveChannel c = channel(json);
        EXPECT_EQ(c.streamId(), u""_s);
        EXPECT_EQ(c.name(), u"Unknown"_s);
        EXPECT_EQ(c.num(), std::nullopt);
        EXPECT_EQ(c.streamIcon(), std::nullopt);
        EXPECT_FALSE(c.isAdult());
        EXPECT_FALSE(c.tvArchive());
        EXPECT_EQ(c.identity(), u"|"_s);
    }
}

TEST(LiveChannel, AdultFlagFallsBackToTheSecondKey)
{
    const std::pair<const char *, bool> cases[] = {
        {R"({"is_adult": "0", "adult": "yes"})", true},
        {R"({"is_adult": 1, "adult": "no"})", true},
        {R"({"is_adult": "no", "adult": 0})", false},
        {R"({"adult": true})", true},
        {R"({})", false},
    };
    for (const auto &[json, adult] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(channel(json).isAdult(), adult);
    }
}

TEST(LiveChannel, LogoIsTheFirstUsableOfThreeKeys)
{
    EXPECT_EQ(channel(R"({"tvg-logo": "http://l/3.png"})").streamIcon(), u"http://l/3.png"_s);
    EXPECT_EQ(channel(R"({"stream_icon": "   ", "tvg_logo": "http://l/2.png", "tvg-logo": "x"})")
                  .streamIcon(),
              u"http://l/2.png"_s);
    EXPECT_EQ(channel(R"({"stream_icon": "", "tvg_logo": null})").streamIcon(), std::nullopt);
}

TEST(LiveChannel, StreamHeadersAreReadOnlyFromAnObject)
{
    EXPECT_TRUE(channel(R"({"stream_headers": "User-Agent: x"})").streamHeaders().isEmpty());
    EXPECT_TRUE(channel(R"({"stream_headers": ["User-Agent", "x"]})").streamHeaders().isEmpty());
    const QMap<QString, QString> expected{{u"Referer"_s, u"http://site/"_s}, {u"X-Id"_s, u"42"_s}};
    EXPECT_EQ(channel(R"({"stream_headers": {"Referer": "http://site/", "X-Id": 42}})").streamHeaders(),
              expected);
}

TEST(LiveChannel, WithPlaylistAlwaysCopiesAndIdentityJoinsPlaylistAndStream)
{
    const LiveChannel c = channel(R"({"stream_id": 1234, "name": "One"})");
    EXPECT_EQ(c.identity(), u"|1234"_s);

    const LiveChannel blank = c.withPlaylist(QString());
    EXPECT_FALSE(blank == c);
    EXPECT_EQ(blank.playlistId(), u""_s);
    EXPECT_EQ(blank.identity(), u"|1234"_s);

    const LiveChannel owned = c.withPlaylist(u"p7"_s);
    EXPECT_EQ(owned.identity(), u"p7|1234"_s);
    EXPECT_EQ(owned.name(), u"One"_s);
    EXPECT_EQ(c.playlistId(), std::nullopt) << "the original stays untouched";
}

TEST(LiveChannel, ComparesByIdentity)
{
    const LiveChannel a = channel(R"({"stream_id": "1"})");
    const LiveChannel copy = a;
    EXPECT_TRUE(copy == a);
    EXPECT_FALSE(channel(R"({"stream_id": "1"})") == a);
}

TEST(LiveChannel, CacheFormKeepsKeyOrderAndWritesOptionalKeysOnlyWhenPresent)
{
    const LiveChannel panel = channel(R"({"stream_id": 5, "name": "News"})");
    EXPECT_EQ(panel.toCacheJson(),
              R"({"stream_id":"5","name":"News","stream_icon":null,"epg_channel_id":null,)"
              R"("category_id":null,"num":null,"is_adult":false,"tv_archive":false,"added":null})");

    LiveChannelFields m3u;
    m3u.streamId = u"m3u-1"_s;
    m3u.name = u"Caf\u00e9 \"Q\"\\ \U0001F600"_s;
    m3u.streamUrl = u"http://host/live/1.ts"_s;
    m3u.playlistId = u"9"_s;
    m3u.streamHeaders = {{u"User-Agent"_s, u"VLC/3"_s}};
    const LiveChannel c(m3u);
    EXPECT_TRUE(c.toCacheJson().endsWith(
        R"("playlist_id":"9","stream_url":"http://host/live/1.ts","stream_headers":{"User-Agent":"VLC/3"}})"));
    EXPECT_EQ(roundTrip(c).fields(), c.fields());
}

TEST(LiveChannel, CacheFormRoundTripsEveryField)
{
    const LiveChannel c = channel(R"({"num": 3, "name": "Sport", "stream_id": "77",
        "stream_icon": "http://l/s.png", "epg_channel_id": "sport.de", "category_id": "4",
        "is_adult": true, "tv_archive": "1", "added": 1690000000, "playlist_id": "2"})");
    EXPECT_EQ(roundTrip(c).fields(), c.fields());
    EXPECT_EQ(roundTrip(c).identity(), u"2|77"_s);
}

TEST(LiveChannel, AListAnswerKeepsOrderAndSkipsWhatIsNotAnObject)
{
    const QList<LiveChannel> list = parseList(
        jsonValue(R"([{"stream_id": 3}, "junk", null, {"stream_id": "1"}])"), LiveChannel::fromJson);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].streamId(), u"3"_s);
    EXPECT_EQ(list[1].streamId(), u"1"_s);
    EXPECT_EQ(parseList(jsonValue(R"({"stream_id": 9})"), LiveChannel::fromJson).size(), 1);
}
