#include "data/models/series.h"

#include "data/models/model_json.h"

using namespace zv;
using namespace Qt::StringLiterals;

namespace {

Series info(const QByteArray &json, const QString &requestedId = u"req"_s)
{
    return Series::fromInfo(jsonObject(json), requestedId);
}

QStringList episodeIds(const QList<Episode> &list)
{
    QStringList ids;
    for (const Episode &e : list)
        ids.append(e.id());
    return ids;
}

const QByteArray kSeriesInfo = R"j({
  "seasons": [],
  "info": {"name": "Dark (2017)", "cover": "", "cover_big": "http://img/dark.jpg",
           "plot": "A missing child...", "rating": "8.7", "genre": "Mystery",
           "releaseDate": "2017-12-01", "category_id": 5, "backdrop_path": ["http://img/dark_bd.jpg"],
           "youtube_trailer": "rrwycJ08PSA", "director": "Baran bo Odar", "cast": "Louis Hofmann",
           "last_modified": "1700000000", "tmdb": 70523},
  "episodes": {
    "2": [{"id": "2001", "episode_num": "1", "title": "Beginnings", "container_extension": "mkv",
           "added": "1600000002",
           "info": {"duration": "00:53:10", "plot": "S2E1", "movie_image": "http://img/s2e1.jpg",
                    "bitrate": 4200, "subtitles": [{"url": "http://subs/s2e1.srt", "lang": "de"}]}}],
    "1": [{"id": 1001, "episode_num": 1, "season": "1", "title": "Secrets",
           "info": {"duration_secs": "3060", "description": "S1E1", "still": "http://img/s1e1.jpg",
                    "added": 1600000001}},
          {"id": 1002, "episode_num": 2, "duration_secs": 2900, "plot": "own plot",
           "info": [], "subtitles": ["http://subs/s1e2.srt"]}]
  }
})j";

} // namespace

TEST(Series, ReadsAListRow)
{
    const Series s = Series::fromJson(jsonObject(R"({"num": 1, "name": "Dark", "series_id": 77,
        "cover": null, "cover_big": "http://img/dark.jpg", "description": "plot text",
        "rating": 8.7, "genre": "Mystery", "releaseDate": "2017-12-01", "release_date": "1999",
        "category_id": "5", "tmdb": "70523", "backdrop_path": ["  ", "http://img/bd.jpg"],
        "last_modified": 1700000000, "playlist_id": "3"})"));
    EXPECT_EQ(s.seriesId(), u"77"_s);
    EXPECT_EQ(s.cover(), u"http://img/dark.jpg"_s);
    EXPECT_EQ(s.plot(), u"plot text"_s);
    EXPECT_EQ(s.rating(), 8.7);
    EXPECT_EQ(s.year(), u"2017"_s) << "series look at releaseDate first";
    EXPECT_EQ(s.categoryId(), u"5"_s);
    EXPECT_EQ(s.tmdb(), 70523);
    EXPECT_EQ(s.backdropPath(), u"http://img/bd.jpg"_s);
    EXPECT_EQ(s.lastModified(), 1700000000);
    EXPECT_EQ(s.playlistId(), u"3"_s);
    EXPECT_TRUE(s.episodes().isEmpty());
    EXPECT_EQ(s.toString(), u"Series(77, Dark)"_s);

    EXPECT_EQ(Series::fromJson({}).name(), u"Unknown"_s);
    EXPECT_EQ(Series::fromJson({}).seriesId(), u""_s);
}

TEST(Series, ReadsDetailsWithSeasonsAndEpisodes)
{
    const Series s = info(kSeriesInfo, u"77"_s);
    EXPECT_EQ(s.seriesId(), u"77"_s) << "the requested id stands in";
    EXPECT_EQ(s.name(), u"Dark (2017)"_s);
    EXPECT_EQ(s.cover(), u"http://img/dark.jpg"_s);
    EXPECT_EQ(s.year(), u"2017"_s);
    EXPECT_EQ(s.categoryId(), u"5"_s);
    EXPECT_EQ(s.lastModified(), 1700000000);
    EXPECT_EQ(s.tmdb(), std::nullopt) << "details set no tmdb";
    EXPECT_EQ(s.seasons(), (QList<qint64>{1, 2}));
    EXPECT_EQ(episodeIds(s.episodes()[1]), (QStringList{u"1001"_s, u"1002"_s}));

    const Episode s2e1 = s.episodes()[2].first();
    EXPECT_EQ(s2e1.season(), 2) << "the season key is the default";
    EXPECT_EQ(s2e1.episodeNum(), 1);
    EXPECT_EQ(s2e1.title(), u"Beginnings"_s);
    EXPECT_EQ(s2e1.containerExtension(), u"mkv"_s);
    EXPECT_EQ(s2e1.durationSecs(), 3190);
    EXPECT_EQ(s2e1.bitrate(), 4200);
    EXPECT_EQ(s2e1.plot(), u"S2E1"_s);
    EXPECT_EQ(s2e1.image(), u"http://img/s2e1.jpg"_s);
    EXPECT_EQ(s2e1.added(), 1600000002);
    EXPECT_EQ(s2e1.subtitles(), (QList<SubtitleSource>{{u"http://subs/s2e1.srt"_s, u"de"_s}}));
    EXPECT_EQ(s2e1.toString(), u"Episode(2001, S2E1)"_s);

    const Episode s1e1 = s.episodes()[1][0];
    EXPECT_EQ(s1e1.durationSecs(), 3060);
    EXPECT_EQ(s1e1.plot(), u"S1E1"_s);
    EXPECT_EQ(s1e1.image(), u"http://img/s1e1.jpg"_s);
    EXPECT_EQ(s1e1.added(), 1600000001);

    const Episode s1e2 = s.episodes()[1][1];
    EXPECT_EQ(s1e2.durationSecs(), 2900) << "the episode's own duration_secs comes last";
    EXPECT_EQ(s1e2.plot(), u"own plot"_s);
    EXPECT_EQ(s1e2.image(), std::nullopt);
    EXPECT_EQ(s1e2.subtitles(), (QList<SubtitleSource>{{u"http://subs/s1e2.srt"_s, std::nullopt}}));

    EXPECT_EQ(info(R"({"series_id": 12, "info": {}})").seriesId(), u"12"_s);
    EXPECT_EQ(info(R"({"info": "x"})", QString()).seriesId(), u""_s);
}

TEST(Series, SeasonsFollowTheShapeOfTheEpisodesValue)
{
    struct Case
    {
        const char *episodes;
        QList<qint64> seasons;
        QList<QStringList> ids; // per season, in season order
    };
    const Case cases[] = {
        {R"({"1": [{"id": "a"}], "2": [{"id": "b"}, {"id": "c"}]})", {1, 2}, {{"a"}, {"b", "c"}}},
        {R"({"specials": [{"id": "x"}], "3": []})", {0, 3}, {{"x"}, {}}},
        {R"({"1": {"id": "single"}})", {1}, {{"single"}}},
        {R"([[{"id": "a"}], [{"id": "b"}]])", {1, 2}, {{"a"}, {"b"}}},
        {R"([[{"id": "a", "season": 4}], [], [{"id": "b", "season": 4}, {"id": "c"}]])",
         {4}, {{"a", "b", "c"}}},
        {R"([[{"id": "a"}], "junk", [{"id": "c"}]])", {1, 3}, {{"a"}, {"c"}}},
        {R"("none")", {}, {}},
        {R"(null)", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.episodes);
        const Series s = info(QByteArray(R"({"episodes": )") + c.episodes + "}");
        EXPECT_EQ(s.seasons(), c.seasons);
        QList<QStringList> ids;
        for (const qint64 season : s.seasons())
            ids.append(episodeIds(s.episodes()[season]));
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(Series, EpisodesOfAListKeepTheirOwnSeason)
{
    const Series s = info(R"({"episodes": [[{"id": "a", "season": 4}], [{"id": "b"}]]})");
    EXPECT_EQ(s.episodes()[4].first().season(), 4);
    EXPECT_EQ(s.episodes()[2].first().season(), 2);
}

TEST(Series, CopiesKeepEverythingButWhatTheyChange)
{
    const Series s = Series::fromJson(jsonObject(R"({"series_id": 1, "category_id": "c1", "tmdb": 5,
        "playlist_id": "p"})"));
    EXPECT_TRUE(s.withPlaylist(u" "_s) == s);
    EXPECT_EQ(s.withPlaylist(u"q"_s).playlistId(), u"q"_s);

    EXPECT_EQ(s.copyWithCategory(std::nullopt).categoryId(), u"c1"_s);
    const Series moved = s.copyWithCategory(u"c9"_s);
    EXPECT_FALSE(moved == s);
    EXPECT_EQ(moved.categoryId(), u"c9"_s);
    EXPECT_EQ(moved.tmdb(), 5);
    EXPECT_EQ(moved.playlistId(), u"p"_s);

    const Series detailed = info(kSeriesInfo);
    const Series copied = detailed.withPlaylist(u"p2"_s).copyWithCategory(u"c2"_s);
    EXPECT_EQ(copied.episodes(), detailed.episodes()) << "the same episode objects";
}

TEST(Series, SummaryCacheFormRoundTrips)
{
    const Series s = Series::fromJson(jsonObject(R"({"series_id": 77, "name": "Dark",
        "cover": "http://img/dark.jpg", "plot": "p", "rating": "8.7", "genre": "g", "year": "2017",
        "category_id": 5, "tmdb": 70523, "backdrop_path": "http://img/bd.jpg", "youtube_trailer": "t",
        "director": "d", "cast": "c"})"));
    EXPECT_EQ(s.toSummaryCacheJson(),
              R"({"series_id":"77","name":"Dark","cover":"http://img/dark.jpg","plot":"p",)"
              R"("rating":8.7,"genre":"g","year":"2017","category_id":"5","tmdb":70523,)"
              R"("backdrop_path":["http://img/bd.jpg"],"youtube_trailer":"t","director":"d","cast":"c"})");
    EXPECT_EQ(Series::fromJson(jsonObject(s.toSummaryCacheJson())).fields(), s.fields());

    const Series bare = Series::fromJson(jsonObject(R"({"series_id": "1"})"));
    EXPECT_TRUE(bare.toSummaryCacheJson().contains(R"("backdrop_path":[])"));
    EXPECT_EQ(Series::fromJson(jsonObject(bare.toSummaryCacheJson())).fields(), bare.fields());
}

TEST(Series, DetailsCacheFormRoundTripsSeasonsAndEpisodes)
{
    const Series s = info(kSeriesInfo, u"77"_s);
    const QByteArray form = s.toInfoCacheJson();
    EXPECT_TRUE(form.startsWith(R"j({"series_id":"77","info":{"name":"Dark (2017)",)j"));
    EXPECT_TRUE(form.contains(R"("episodes":{"1":[{"id":"1001","episode_num":1,"season":1,)"));

    const Series back = Series::fromInfo(jsonObject(form), u"other"_s);
    SeriesFields expected = s.fields();
    SeriesFields actual = back.fields();
    expected.lastModified.reset(); // the details form carries no last-modified time
    ASSERT_EQ(actual.episodes.keys(), expected.episodes.keys());
    for (const qint64 season : expected.episodes.keys()) {
        const QList<Episode> want = expected.episodes[season];
        const QList<Episode> got = actual.episodes[season];
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i) {
            EpisodeFields wantFields = want[i].fields();
            wantFields.bitrate.reset(); // nor a bitrate
            EXPECT_EQ(got[i].fields(), wantFields) << want[i].toString().toStdString();
        }
    }
    expected.episodes.clear();
    actual.episodes.clear();
    EXPECT_EQ(actual, expected);
}
