#include "data/models/movie.h"

#include "data/models/model_json.h"

using namespace zv;
using namespace Qt::StringLiterals;

namespace {

Movie row(const QByteArray &json)
{
    return Movie::fromStream(jsonObject(json));
}

Movie details(const QByteArray &json)
{
    return Movie::fromInfo(jsonObject(json));
}

const QByteArray kVodInfo = R"j({
  "info": {
    "name": "Heat (1995)", "cover_big": "http://img/heat_big.jpg", "movie_image": "  ",
    "rating": "8.3", "releasedate": "1995-12-15", "tmdb_id": "949",
    "description": "A group of robbers...", "genre": "Crime / Drama", "director": "Michael Mann",
    "actors": "Al Pacino, Robert De Niro", "duration": "02:50:00", "duration_secs": 10200,
    "trailer": "2GfZl4kuVNI", "backdrop_path": ["", "http://img/heat_bd.jpg"],
    "subtitles": ["http://subs/heat.en.srt", "ftp://subs/heat.de.srt",
                  {"file": "  https://subs/heat.fr.vtt ", "language": "fr"}, 5, {"url": "nope"}],
    "category_id": "99", "added": "1"
  },
  "movie_data": {"stream_id": 9001, "name": " Heat ", "added": "1600000000",
                 "category_id": 12, "container_extension": "mkv"}
})j";

} // namespace

TEST(Movie, ReadsAListRowWithNumbersAsText)
{
    const Movie m = row(R"({"num": 1, "name": "Arrival", "stream_type": "movie", "stream_id": 55,
        "stream_icon": "", "movie_image": "http://img/arrival.jpg", "rating": "7.9",
        "rating_5based": 3.95, "added": "1580000000", "category_id": "3",
        "container_extension": "mp4", "tmdb": "329865", "trailer": "", "youtube_trailer": "tFMo3UJ4B4g",
        "year": "2016", "plot": "not read from a row", "duration_secs": 6960})");
    EXPECT_EQ(m.streamId(), u"55"_s);
    EXPECT_EQ(m.name(), u"Arrival"_s);
    EXPECT_EQ(m.streamIcon(), u"http://img/arrival.jpg"_s);
    EXPECT_EQ(m.rating(), 7.9);
    EXPECT_EQ(m.year(), u"2016"_s);
    EXPECT_EQ(m.categoryId(), u"3"_s);
    EXPECT_EQ(m.containerExtension(), u"mp4"_s);
    EXPECT_EQ(m.added(), 1580000000);
    EXPECT_EQ(m.tmdb(), 329865);
    EXPECT_EQ(m.youtubeTrailer(), u"tFMo3UJ4B4g"_s);
    EXPECT_EQ(m.plot(), std::nullopt);
    EXPECT_EQ(m.durationSecs(), std::nullopt);
    EXPECT_TRUE(m.subtitles().isEmpty());
    EXPECT_EQ(m.toString(), u"Movie(55, Arrival)"_s);

    const Movie empty = row("{}");
    EXPECT_EQ(empty.streamId(), u""_s);
    EXPECT_EQ(empty.name(), u"Unknown"_s);
    EXPECT_EQ(empty.year(), std::nullopt);
}

TEST(Movie, YearRuleTriesYearThenReleaseDateThenTheNameInParentheses)
{
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {R"({"year": "2019-05-01"})", u"2019"_s},
        {R"({"year": 2019})", u"2019"_s},
        {R"({"year": "19", "releasedate": "03/07/2001"})", u"2001"_s},
        {R"({"release_date": "released 1987, remastered 2011"})", u"1987"_s},
        {R"({"releaseDate": "2010-01-01", "releasedate": "1999"})", u"1999"_s},
        {R"j({"year": "", "release_date": "n/a", "name": "Alien (1979) [4K] (2003)"})j", u"1979"_s},
        {R"({"year": "200", "name": "Heat 1995"})", std::nullopt},
        {R"j({"name": "Film (95)"})j", std::nullopt},
        {R"j({"name": "Film (١٩٩٥)"})j", std::nullopt},
    };
    for (const auto &[json, year] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(row(json).year(), year);
    }
}

TEST(Movie, ReadsDetailsFromInfoAndMovieData)
{
    const Movie m = details(kVodInfo);
    EXPECT_EQ(m.streamId(), u"9001"_s);
    EXPECT_EQ(m.name(), u"Heat"_s);
    EXPECT_EQ(m.streamIcon(), u"http://img/heat_big.jpg"_s);
    EXPECT_EQ(m.rating(), 8.3);
    EXPECT_EQ(m.year(), u"1995"_s);
    EXPECT_EQ(m.categoryId(), u"12"_s);
    EXPECT_EQ(m.containerExtension(), u"mkv"_s);
    EXPECT_EQ(m.added(), 1600000000);
    EXPECT_EQ(m.tmdb(), 949);
    EXPECT_EQ(m.plot(), u"A group of robbers..."_s);
    EXPECT_EQ(m.genre(), u"Crime / Drama"_s);
    EXPECT_EQ(m.director(), u"Michael Mann"_s);
    EXPECT_EQ(m.cast(), u"Al Pacino, Robert De Niro"_s);
    EXPECT_EQ(m.durationSecs(), 10200);
    EXPECT_EQ(m.youtubeTrailer(), u"2GfZl4kuVNI"_s);
    EXPECT_EQ(m.backdropPath(), u"http://img/heat_bd.jpg"_s);
    const QList<SubtitleSource> subtitles{{u"http://subs/heat.en.srt"_s, std::nullopt},
                                          {u"https://subs/heat.fr.vtt"_s, u"fr"_s}};
    EXPECT_EQ(m.subtitles(), subtitles);
    EXPECT_EQ(m.streamUrl(), std::nullopt);
    EXPECT_EQ(m.playlistId(), std::nullopt);
}

TEST(Movie, DetailsFallBackAcrossKeysAndShapes)
{
    const Movie m = details(R"({"stream_id": 12, "subtitles": [{"link": "http://s/1.srt", "lang": "en"}],
        "info": {"name": "Only Info", "duration": "long", "duration_secs": "5400", "stream_icon": "http://i"},
        "movie_data": "not an object"})");
    EXPECT_EQ(m.streamId(), u"12"_s);
    EXPECT_EQ(m.name(), u"Only Info"_s);
    EXPECT_EQ(m.durationSecs(), 5400);
    EXPECT_EQ(m.streamIcon(), u"http://i"_s);
    EXPECT_EQ(m.subtitles(), (QList<SubtitleSource>{{u"http://s/1.srt"_s, u"en"_s}}));

    const Movie bare = details(R"({"info": [], "movie_data": null})");
    EXPECT_EQ(bare.streamId(), u""_s);
    EXPECT_EQ(bare.name(), u"Unknown"_s);
    EXPECT_TRUE(bare.subtitles().isEmpty());
}

TEST(Movie, WithPlaylistKeepsTheSameFilmForABlankId)
{
    const Movie m = row(R"({"stream_id": 1, "name": "A"})");
    EXPECT_TRUE(m.withPlaylist(QString()) == m);
    EXPECT_TRUE(m.withPlaylist(u"   "_s) == m);

    const Movie owned = m.withPlaylist(u" p1 "_s);
    EXPECT_FALSE(owned == m);
    EXPECT_EQ(owned.playlistId(), u" p1 "_s);
    EXPECT_EQ(owned.name(), u"A"_s);
}

TEST(Movie, ListCacheFormRoundTrips)
{
    const Movie m = row(R"({"stream_id": "55", "name": "Arrival", "cover": "http://img/a.jpg",
        "rating": 7.5, "releaseDate": "2016-11-11", "category_id": 3, "container_extension": "mp4",
        "added": 1580000000, "tmdb": 329865, "youtube_trailer": "tF", "stream_url": "http://h/a.mp4",
        "playlist_id": "4"})");
    EXPECT_EQ(m.toStreamCacheJson(),
              R"({"stream_id":"55","name":"Arrival","stream_icon":"http://img/a.jpg","rating":7.5,)"
              R"("year":"2016","duration_secs":null,"category_id":"3","container_extension":"mp4",)"
              R"("added":1580000000,"tmdb":329865,"youtube_trailer":"tF","stream_url":"http://h/a.mp4",)"
              R"("playlist_id":"4"})");
    EXPECT_EQ(Movie::fromStream(jsonObject(m.toStreamCacheJson())).fields(), m.fields());

    const Movie bare = row(R"({"stream_id": 1})");
    EXPECT_FALSE(bare.toStreamCacheJson().contains("playlist_id"));
    EXPECT_EQ(Movie::fromStream(jsonObject(bare.toStreamCacheJson())).fields(), bare.fields());
}

TEST(Movie, DetailsCacheFormRoundTripsAllButTheTitleDatabaseId)
{
    const Movie m = details(kVodInfo);
    const Movie back = Movie::fromInfo(jsonObject(m.toInfoCacheJson()));
    MovieFields expected = m.fields();
    expected.tmdb.reset(); // the details form carries no tmdb id
    EXPECT_EQ(back.fields(), expected);
}
