#include "data/models/movie.h"
#include "data/models/series.h"

#include "data/models/model_json.h"

using namespace zv;

namespace {

// Each form read by its reader and written again.
QByteArray rewriteStream(const QByteArray &text)
{
    return Movie::fromStream(jsonObject(text)).toStreamCacheJson();
}

QByteArray rewriteMovieInfo(const QByteArray &text)
{
    return Movie::fromInfo(jsonObject(text)).toInfoCacheJson();
}

QByteArray rewriteSummary(const QByteArray &text)
{
    return Series::fromJson(jsonObject(text)).toSummaryCacheJson();
}

QByteArray rewriteSeriesInfo(const QByteArray &text)
{
    return Series::fromInfo(jsonObject(text), QString()).toInfoCacheJson();
}

} // namespace

// The cache forms live in the database: a stored form must read back into a model that writes
// the very same bytes, key order included.
TEST(CatalogueCacheForms, StoredTextReadsBackAndIsWrittenAgainByteForByte)
{
    struct Case
    {
        const char *name;
        QByteArray (*rewrite)(const QByteArray &);
        const char *text;
    };
    const Case cases[] = {
        {"film list row", rewriteStream,
         R"({"stream_id":"55","name":"Léon \"The Professional\"","stream_icon":null,"rating":8.5,)"
         R"("year":"1994","duration_secs":null,"category_id":"3","container_extension":"mp4",)"
         R"("added":1580000000,"tmdb":101,"youtube_trailer":null,"playlist_id":"4"})"},
        {"empty film list row", rewriteStream,
         R"({"stream_id":"","name":"Unknown","stream_icon":null,"rating":null,"year":null,)"
         R"("duration_secs":null,"category_id":null,"container_extension":null,"added":null,)"
         R"("tmdb":null,"youtube_trailer":null})"},
        {"film details", rewriteMovieInfo,
         R"({"info":{"name":"Heat","movie_image":"http://img/heat.jpg","rating":8.3,)"
         R"("year":"1995","category_id":"12","plot":"A group of robbers...","genre":"Crime",)"
         R"("director":"Michael Mann","cast":"Al Pacino","duration_secs":10200,)"
         R"("youtube_trailer":"2GfZl4kuVNI","backdrop_path":["http://img/heat_bd.jpg"],)"
         R"("subtitles":[{"url":"http://subs/heat.en.srt",)"
         R"("lang":"en"},{"url":"http://subs/heat.srt"}]},"movie_data":{"stream_id":"9001",)"
         R"("name":"Heat","added":1600000000,"category_id":"12","container_extension":"mkv"}})"},
        {"empty film details", rewriteMovieInfo,
         R"({"info":{"name":"Unknown","movie_image":null,"rating":null,"year":null,)"
         R"("category_id":null,"plot":null,"genre":null,"director":null,"cast":null,)"
         R"("duration_secs":null,"youtube_trailer":null,"backdrop_path":[],"subtitles":[]},)"
         R"("movie_data":{"stream_id":"","name":"Unknown","added":null,"category_id":null,)"
         R"("container_extension":null}})"},
        {"series summary", rewriteSummary,
         R"({"series_id":"77","name":"Dark","cover":"http://img/dark.jpg",)"
         R"("plot":"A missing child...","rating":8.7,"genre":"Mystery","year":"2017",)"
         R"("category_id":"5","tmdb":70523,"backdrop_path":["http://img/dark_bd.jpg"],)"
         R"("youtube_trailer":"rrwycJ08PSA","director":"Baran bo Odar","cast":"Louis Hofmann"})"},
        {"empty series summary", rewriteSummary,
         R"({"series_id":"","name":"Unknown","cover":null,"plot":null,"rating":null,"genre":null,)"
         R"("year":null,"category_id":null,"tmdb":null,"backdrop_path":[],"youtube_trailer":null,)"
         R"("director":null,"cast":null})"},
        {"series details with seasons", rewriteSeriesInfo,
         R"({"series_id":"77","info":{"name":"Dark","cover":"http://img/dark.jpg",)"
         R"("plot":"A missing child...","rating":8.7,"genre":"Mystery","year":"2017",)"
         R"("category_id":"5","backdrop_path":["http://img/dark_bd.jpg"],)"
         R"("youtube_trailer":"rrwycJ08PSA","director":"Baran bo Odar","cast":"Louis Hofmann"},)"
         R"("episodes":{"1":[{"id":"1001","episode_num":1,"season":1,"title":"Secrets",)"
         R"("container_extension":"mkv","added":1600000001,"info":{"duration_secs":3060,)"
         R"("plot":"S1E1","movie_image":"http://img/s1e1.jpg",)"
         R"("subtitles":[{"url":"http://subs/s1e1.srt","lang":"de"}]}},{"id":"1002",)"
         R"("episode_num":2,"season":1,"title":null,"container_extension":null,"added":null,)"
         R"("info":{"duration_secs":null,"plot":null,"movie_image":null,"subtitles":[]}}],)"
         R"("2":[{"id":"2001","episode_num":null,"season":2,"title":null,)"
         R"("container_extension":null,"added":null,"info":{"duration_secs":null,"plot":null,)"
         R"("movie_image":null,"subtitles":[]}}]}})"},
        {"empty series details", rewriteSeriesInfo,
         R"({"series_id":"","info":{"name":"Unknown","cover":null,"plot":null,"rating":null,)"
         R"("genre":null,"year":null,"category_id":null,"backdrop_path":[],)"
         R"("youtube_trailer":null,"director":null,"cast":null},"episodes":{}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rewrite(c.text).toStdString(), c.text);
    }
}
