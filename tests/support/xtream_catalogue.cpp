// Included by path relative to this file: the decode benchmark compiles this file too.
#include "xtream_catalogue.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <iterator>

namespace zv::test {

namespace {

// Writes JSON by hand: the shapes are fixed and the lists run to 100,000 rows.
class Json
{
public:
    explicit Json(qsizetype reserve = 0) { m_out.reserve(reserve); }

    // A bracket counts as a value of the surrounding list, so it may need a comma before it; its
    // own first element then needs none.
    Json &open(char bracket) { comma(); m_out += bracket; m_first = true; return *this; }
    // Clears m_first, because whatever follows a closed bracket is a sibling and needs a comma.
    // The caller must pass the bracket that matches open().
    Json &close(char bracket) { m_out += bracket; m_first = false; return *this; }
    // The name is written as it is, without escaping, so it must hold no quotes or backslashes.
    Json &key(const char *name)
    {
        comma();
        m_out += '"';
        m_out += name;
        m_out += "\":";
        m_first = true; // the value follows without a comma
        return *this;
    }
    Json &text(const QString &value) { comma(); quote(value.toUtf8()); return *this; }
    // Expects bytes that are already UTF-8.
    Json &text(const QByteArray &value) { comma(); quote(value); return *this; }
    Json &number(qint64 value) { comma(); m_out += QByteArray::number(value); return *this; }
    // Up to six significant digits without trailing zeros: 5.0 is written as 5 and 3.75 as 3.75.
    Json &real(double value) { comma(); m_out += QByteArray::number(value, 'g', 6); return *this; }
    Json &raw(const char *literal) { comma(); m_out += literal; return *this; }

    // Key and value in one call.
    Json &field(const char *name, const QString &value) { return key(name).text(value); }
    Json &field(const char *name, const char *value) { return key(name).text(QByteArray(value)); }
    Json &numberField(const char *name, qint64 value) { return key(name).number(value); }
    Json &rawField(const char *name, const char *literal) { return key(name).raw(literal); }

    // Moves the text out, so it is the last call on a writer.
    QByteArray take() { return std::move(m_out); }

private:
    // Runs before each key, value and opening bracket. m_first is true right after an opening
    // bracket or a key, the two places where a comma would break the JSON.
    void comma()
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
    }
    // Escapes the quote, backslash, newline and tab; text with other control characters must not
    // be passed in. The bytes of a multi-byte UTF-8 character never equal one of these, so such
    // letters pass through whole.
    void quote(const QByteArray &utf8)
    {
        m_out += '"';
        for (const char c : utf8) {
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\n': m_out += "\\n"; break;
            case '\t': m_out += "\\t"; break;
            default: m_out += c;
            }
        }
        m_out += '"';
    }

    QByteArray m_out;
    bool m_first = true;
};

// Written in UTC, so the result does not depend on the time zone of the machine: 0 gives
// "1970-01-01 00:00:00".
QString dateText(qint64 epochSecs)
{
    return QDateTime::fromSecsSinceEpoch(epochSecs, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray base64(const QString &text)
{
    return text.toUtf8().toBase64();
}

// A number as a JSON number on even positions and as a text on odd ones.
Json &mixedNumber(Json &json, const char *name, qint64 value, int index)
{
    json.key(name);
    if (index % 2 == 0)
        return json.number(value);
    return json.text(QString::number(value));
}

// Turns an id back into the index it was made from, where id = first + index. With first 1000 and
// count 50, "1007" gives 7, while "1050", "999" and "abc" give nothing. Blanks around the number
// are accepted.
std::optional<int> indexIn(const QString &id, int first, int count)
{
    bool ok = false;
    const int n = id.trimmed().toInt(&ok);
    if (!ok || n < first || n >= first + count)
        return std::nullopt;
    return n - first;
}

// The order matters: liveStreamsJson() treats category 6, "Adult" here, as the adult one. The
// length 8 is written out in liveCategoriesJson(), so both change together.
const char *const kLiveGenres[] = {"News", "Sports", "Kids", "Documentary", "Movies", "Music", "Adult", "Lifestyle"};
// Shared by films and series. Its length 6 is written out where the list is used, both as an
// argument and as a modulus.
const char *const kVodGenres[] = {"Action", "Drama", "Comedy", "Thriller", "Family", "Science Fiction"};

const char *const kFreshShelves[] = {"New Releases", "Recently Added", "Latest", "Newest", "Recent"};

// Writes count categories with ids from firstId upwards, up to `fresh` of them under a fresh shelf
// name. Names that come round again get a number to stay distinct: with eight genres, category 9
// is "Sports 9", and the sixth shelf is "New Releases 5".
QByteArray categoriesJson(int count, int firstId, const char *const *names, int nameCount, int fresh = 0)
{
    constexpr int shelfCount = int(std::size(kFreshShelves));
    // Every stride-th category is a fresh shelf, so a walk has to find them among the others.
    const int stride = fresh > 0 ? std::max(1, count / fresh) : 0;
    Json json(count * 64);
    json.open('[');
    int shelves = 0;
    for (int i = 0; i < count; ++i) {
        json.open('{');
        // Ids as text here, the parent as a number: panels mix them even within one row.
        json.field("category_id", QString::number(firstId + i));
        if (shelves < fresh && i % stride == 0) {
            json.field("category_name", QString::fromLatin1(kFreshShelves[shelves % shelfCount])
                                            + (shelves >= shelfCount ? QStringLiteral(" %1").arg(shelves) : QString()));
            ++shelves;
        } else {
            json.field("category_name", QString::fromLatin1(names[i % nameCount]) + (i >= nameCount ? QStringLiteral(" %1").arg(i) : QString()));
        }
        json.numberField("parent_id", 0);
        json.close('}');
    }
    json.close(']');
    return json.take();
}

} // namespace

QString XtreamCatalogue::liveName(int index)
{
    // Every seventh name carries letters beyond ASCII, so decoding by charset shows.
    if (index % 7 == 3)
        return QStringLiteral("Télé Ελλάδα %1 HD").arg(index);
    return QStringLiteral("Channel %1 HD").arg(index);
}

// The year runs from 1970 to 2019 and then repeats, so film 53 is "Film 53 (1973)". The year and
// release date fields of the film answers use the same formula and must stay in step.
QString XtreamCatalogue::movieName(int index)
{
    return QStringLiteral("Film %1 (%2)").arg(index).arg(1970 + index % 50);
}

QString XtreamCatalogue::seriesName(int index)
{
    return QStringLiteral("Series %1").arg(index);
}

namespace {

// 0 for a plain name, 1 for an English news name, 2 for an Arabic one.
int newsKind(int index, int every)
{
    if (every <= 0)
        return 0;
    // With every = 10, indexes 9, 19 and so on are English news, and 5, 15 and so on are Arabic.
    if (index % every == every - 1)
        return 1;
    // The test on every avoids a pointless comparison at 1, where each index has already returned
    // 1. At 2 the Arabic position coincides with the English one, which wins; both kinds appear
    // from 3 upwards.
    return every > 1 && index % every == every / 2 ? 2 : 0;
}

} // namespace

// The name that goes into the answers. It equals liveName() except at the news positions set by
// newsEvery, so a check against an answer should use this one when news is switched on.
QString XtreamCatalogue::liveTitle(int index) const
{
    switch (newsKind(index, newsEvery)) {
    case 1: return QStringLiteral("World News %1 HD").arg(index);
    case 2: return QStringLiteral("قناة أخبار %1").arg(index);
    default: return liveName(index);
    }
}

QString XtreamCatalogue::movieTitle(int index) const
{
    switch (newsKind(index, newsEvery)) {
    case 1: return QStringLiteral("The News Desk %1 (%2)").arg(index).arg(1970 + index % 50);
    case 2: return QStringLiteral("أخبار المساء %1 (%2)").arg(index).arg(1970 + index % 50);
    default: return movieName(index);
    }
}

QString XtreamCatalogue::seriesTitle(int index) const
{
    switch (newsKind(index, newsEvery)) {
    case 1: return QStringLiteral("Evening News %1").arg(index);
    case 2: return QStringLiteral("نشرة أخبار %1").arg(index);
    default: return seriesName(index);
    }
}

// The programme number comes first in the text although it is the second argument: channel 3,
// programme 7 gives "Programme 7 on channel 3". The dash and quotation marks lie outside ASCII, so
// a wrong decoding of the guide's base64 text shows.
QString XtreamCatalogue::programmeTitle(int channel, int programme)
{
    return QStringLiteral("Programme %1 on channel %2 – «live»").arg(programme).arg(channel);
}

// The base 1000 must equal the one liveStreamsJson() adds to the index; otherwise the guide calls
// would not find the channels that were listed.
std::optional<int> XtreamCatalogue::liveIndex(const QString &streamId) const
{
    return indexIn(streamId, 1000, liveChannels);
}

// Uses the base 200000 that vodStreamsJson() and vodInfoJson() add to the index.
std::optional<int> XtreamCatalogue::movieIndex(const QString &vodId) const
{
    return indexIn(vodId, 200000, movies);
}

// Uses the base 5000 that seriesJson() adds to the index.
std::optional<int> XtreamCatalogue::seriesIndex(const QString &id) const
{
    return indexIn(id, 5000, series);
}

// Ids start at 1, in agreement with the 1 + category that liveStreamsJson() writes into
// category_ids.
QByteArray XtreamCatalogue::liveCategoriesJson() const
{
    return categoriesJson(liveCategories, 1, kLiveGenres, 8);
}

// Ids start at 101 here and at 201 for series, so the three kinds do not share ids as long as live
// and film categories number at most 100 each.
QByteArray XtreamCatalogue::vodCategoriesJson() const
{
    return categoriesJson(vodCategories, 101, kVodGenres, 6, freshVodCategories);
}

QByteArray XtreamCatalogue::seriesCategoriesJson() const
{
    return categoriesJson(seriesCategories, 201, kVodGenres, 6, freshSeriesCategories);
}

// An empty category id lists all channels, and one that matches no category gives an empty list.
// The index keeps counting over skipped rows, so a channel has the same num, id and name in a
// filtered list as in the full one.
QByteArray XtreamCatalogue::liveStreamsJson(const QString &categoryId) const
{
    Json json(qsizetype(liveChannels) * 360);
    json.open('[');
    for (int i = 0; i < liveChannels; ++i) {
        const int category = categoryOf(i, liveCategories);
        if (!categoryId.isEmpty() && liveCategoryId(category) != categoryId)
            continue;
        json.open('{');
        json.key("num").number(i + 1);
        json.field("name", liveTitle(i));
        json.field("stream_type", "live");
        // Channel 0 gets the number 1000 and channel 1 the text "1001", so a reader has to accept
        // both forms.
        mixedNumber(json, "stream_id", 1000 + i, i);
        if (i % 5 == 4)
            json.field("stream_icon", "   "); // blank: the logo is under another key
        else
            json.field("stream_icon", QStringLiteral("http://logos.example/%1.png").arg(i));
        if (i % 5 == 4)
            json.field("tvg-logo", QStringLiteral("http://logos.example/alt/%1.png").arg(i));
        json.field("epg_channel_id", QStringLiteral("ch%1.example").arg(i));
        json.field("added", QString::number(1'600'000'000 + i));
        // Adult channels say so either way: "1" under is_adult, or "yes" under adult.
        json.field("is_adult", category == 6 && i % 2 == 0 ? "1" : "0");
        if (category == 6 && i % 2 == 1)
            json.field("adult", "yes");
        json.field("category_id", liveCategoryId(category));
        json.key("category_ids").open('[').number(1 + category).close(']');
        json.key("custom_sid").raw("null");
        // guideJson() uses the same multiple-of-4 rule for its archive flags, so the two must
        // change together. A multiple of 4 is even, so the value 1 goes out as a number, and the
        // text form occurs only as "0".
        mixedNumber(json, "tv_archive", i % 4 == 0 ? 1 : 0, i);
        json.field("direct_source", "");
        json.numberField("tv_archive_duration", i % 4 == 0 ? 3 : 0);
        json.close('}');
    }
    json.close(']');
    return json.take();
}

// Filters like liveStreamsJson(): an empty id lists all films, and skipped rows do not shift the
// numbering of the rest.
QByteArray XtreamCatalogue::vodStreamsJson(const QString &categoryId) const
{
    static const char *const extensions[] = {"mkv", "mp4", "avi"};
    Json json(qsizetype(movies) * 380);
    json.open('[');
    for (int i = 0; i < movies; ++i) {
        const int category = categoryOf(i, vodCategories);
        if (!categoryId.isEmpty() && vodCategoryId(category) != categoryId)
            continue;
        json.open('{');
        json.key("num").number(i + 1);
        json.field("name", movieTitle(i));
        json.field("title", movieTitle(i));
        json.field("stream_type", "movie");
        mixedNumber(json, "stream_id", 200000 + i, i);
        json.field("stream_icon", QStringLiteral("http://posters.example/film/%1.jpg").arg(i));
        // The rating as text on some rows and as a number on others.
        if (i % 2)
            json.field("rating", QString::number(5.0 + (i % 50) / 10.0, 'f', 1));
        else
            json.key("rating").real(5.0 + (i % 50) / 10.0);
        // Half the rating on the same row: film 25 has 7.5 and so 3.75 here.
        json.key("rating_5based").real((5.0 + (i % 50) / 10.0) / 2);
        json.field("added", QString::number(1'600'000'000 + i * 60));
        json.field("is_adult", "0");
        json.field("category_id", vodCategoryId(category));
        // vodInfoJson() picks from an identical list by the same modulus, so a film's row and its
        // details name the same container.
        json.field("container_extension", extensions[i % 3]);
        // Each row carries just one of the two keys: film 3 has the year "1973", film 4 the
        // release date "1974-05-01". A reader that knows a single key misses the year on part of
        // the rows.
        if (i % 3 == 0)
            json.field("year", QString::number(1970 + i % 50));
        else
            json.field("releasedate", QStringLiteral("%1-05-01").arg(1970 + i % 50));
        json.field("tmdb", QString::number(10000 + i));
        json.field("trailer", "");
        json.key("custom_sid").raw("null");
        json.field("direct_source", "");
        json.close('}');
    }
    json.close(']');
    return json.take();
}

// Filters by category like the other two lists, with the index again counted over the whole
// catalogue.
QByteArray XtreamCatalogue::seriesJson(const QString &categoryId) const
{
    Json json(qsizetype(series) * 520);
    json.open('[');
    for (int i = 0; i < series; ++i) {
        const int category = categoryOf(i, seriesCategories);
        if (!categoryId.isEmpty() && seriesCategoryId(category) != categoryId)
            continue;
        json.open('{');
        json.key("num").number(i + 1);
        json.field("name", seriesTitle(i));
        mixedNumber(json, "series_id", 5000 + i, i);
        json.field("cover", QStringLiteral("http://posters.example/series/%1.jpg").arg(i));
        json.field("plot", QStringLiteral("The story of series %1.").arg(i));
        json.field("cast", "A. Actor, B. Actor");
        json.field("director", "C. Director");
        // Follows the same cycle as the category names, so category 7 gives "Drama". It stays a
        // genre even where categoriesJson() names that category as a fresh shelf.
        json.field("genre", kVodGenres[category % 6]);
        json.field("releaseDate", QStringLiteral("%1-09-01").arg(1990 + i % 30));
        json.field("last_modified", QString::number(1'650'000'000 + i));
        json.field("rating", QString::number(6.0 + (i % 40) / 10.0, 'f', 1));
        json.key("rating_5based").real((6.0 + (i % 40) / 10.0) / 2);
        // An empty and a blank entry precede the real picture, so a reader that takes the first
        // entry gets nothing to show. seriesInfoJson() lists the real picture alone.
        json.key("backdrop_path").open('[').text(QByteArray()).text(QByteArray("  "))
            .text(QStringLiteral("http://posters.example/series/%1-back.jpg").arg(i)).close(']');
        json.field("youtube_trailer", "");
        json.field("episode_run_time", "45");
        json.field("category_id", seriesCategoryId(category));
        json.close('}');
    }
    json.close(']');
    return json.take();
}

// An id that is not in the catalogue is answered with an empty list, whereas a known one gives an
// object, so the reader must cope with both types. The details are computed from the index with
// the formulas of seriesJson() and have to agree with its row.
QByteArray XtreamCatalogue::seriesInfoJson(const QString &id) const
{
    const std::optional<int> found = seriesIndex(id);
    if (!found)
        return "[]";
    const int i = *found;
    const int category = categoryOf(i, seriesCategories);
    Json json;
    json.open('{');
    json.key("seasons").open('[');
    for (int s = 1; s <= seasonsPerSeries; ++s) {
        json.open('{');
        json.numberField("season_number", s);
        json.field("name", QStringLiteral("Season %1").arg(s));
        json.numberField("episode_count", episodesPerSeason);
        json.close('}');
    }
    json.close(']');
    json.key("info").open('{');
    json.field("name", seriesTitle(i));
    json.field("cover", QStringLiteral("http://posters.example/series/%1.jpg").arg(i));
    json.field("plot", QStringLiteral("The story of series %1.").arg(i));
    json.field("cast", "A. Actor, B. Actor");
    json.field("director", "C. Director");
    json.field("genre", kVodGenres[category % 6]);
    json.field("releaseDate", QStringLiteral("%1-09-01").arg(1990 + i % 30));
    json.field("last_modified", QString::number(1'650'000'000 + i));
    json.field("rating", QString::number(6.0 + (i % 40) / 10.0, 'f', 1));
    json.key("backdrop_path").open('[').text(QStringLiteral("http://posters.example/series/%1-back.jpg").arg(i)).close(']');
    json.field("youtube_trailer", "");
    json.field("category_id", seriesCategoryId(category));
    json.close('}');

    // Writes one episode to the given writer. Both layouts below call it, so they differ in their
    // brackets and keys and not in the episodes.
    const auto episode = [&](Json &out, int season, int e) {
        // Series 2, season 1, episode 3 gives 900000 + 200 + 10 + 3 = 900213. The ids stay unique
        // while seasons and episodes number at most 9 each, since each has one decimal digit.
        const int episodeId = 900000 + i * 100 + season * 10 + e;
        out.open('{');
        out.field("id", QString::number(episodeId));
        out.field("episode_num", QString::number(e));
        out.field("title", QStringLiteral("%1 S%2E%3").arg(seriesTitle(i)).arg(season).arg(e));
        out.field("container_extension", "mkv");
        out.key("info").open('{');
        out.field("duration", "00:45:00");
        out.numberField("duration_secs", 2700);
        out.field("movie_image", QStringLiteral("http://posters.example/episode/%1.jpg").arg(episodeId));
        out.field("plot", QStringLiteral("Episode %1 of season %2.").arg(e).arg(season));
        out.numberField("bitrate", 2500);
        out.close('}');
        out.field("custom_sid", "");
        out.field("added", QString::number(1'650'000'000 + episodeId));
        out.numberField("season", season);
        out.field("direct_source", "");
        out.close('}');
    };

    json.key("episodes");
    // The same episodes come in one of two layouts, chosen per series. With two seasons the first
    // is [[...],[...]] and the second {"1":[...],"2":[...]}. In the list layout no key names the
    // season, so a reader needs the position or the episode's own season field.
    if (episodesAsLists(i)) {
        json.open('[');
        for (int s = 1; s <= seasonsPerSeries; ++s) {
            json.open('[');
            for (int e = 1; e <= episodesPerSeason; ++e)
                episode(json, s, e);
            json.close(']');
        }
        json.close(']');
    } else {
        json.open('{');
        for (int s = 1; s <= seasonsPerSeries; ++s) {
            // The temporary byte array lives until the end of the statement and key() copies the
            // name at once, so the pointer stays valid long enough.
            json.key(QByteArray::number(s).constData()).open('[');
            for (int e = 1; e <= episodesPerSeason; ++e)
                episode(json, s, e);
            json.close(']');
        }
        json.close('}');
    }
    json.close('}');
    return json.take();
}

// Answers an unknown film with an empty list and a known one with an object of two parts, info and
// movie_data. The name, id, container, date added and category are computed as in vodStreamsJson()
// and must match the film's row there.
QByteArray XtreamCatalogue::vodInfoJson(const QString &vodId) const
{
    const std::optional<int> found = movieIndex(vodId);
    if (!found)
        return "[]";
    const int i = *found;
    static const char *const extensions[] = {"mkv", "mp4", "avi"};
    Json json;
    json.open('{');
    json.key("info").open('{');
    json.field("movie_image", QStringLiteral("http://posters.example/film/%1.jpg").arg(i));
    // The same value as in the film list, where its key is tmdb.
    json.field("tmdb_id", QString::number(10000 + i));
    json.field("name", movieTitle(i));
    json.field("plot", QStringLiteral("What happens in film %1.").arg(i));
    json.field("cast", "D. Actor, E. Actor");
    json.field("director", "F. Director");
    json.field("genre", kVodGenres[categoryOf(i, vodCategories) % 6]);
    json.field("releasedate", QStringLiteral("%1-05-01").arg(1970 + i % 50));
    json.field("duration", "01:30:00");
    json.numberField("duration_secs", 5400);
    // Text for each film here, whereas the list alternates between text and number.
    json.field("rating", QString::number(5.0 + (i % 50) / 10.0, 'f', 1));
    json.key("backdrop_path").open('[').text(QByteArray("")).text(QStringLiteral("http://posters.example/film/%1-back.jpg").arg(i)).close(']');
    // A film without an entry in movieTrailers gets an empty text. The film list leaves its
    // trailer key empty for all films, so a trailer can be found only through this answer.
    json.field("youtube_trailer", movieTrailers.value(i));
    // Two forms in one list: a bare address, then an object with a language. The address in the
    // object has a blank on either side, so a reader must trim it before use.
    json.key("subtitles").open('[')
        .text(QStringLiteral("http://subs.example/%1.en.srt").arg(i))
        .open('{').field("file", QStringLiteral(" http://subs.example/%1.fr.srt ").arg(i)).field("language", "fr").close('}')
        .close(']');
    json.close('}');
    json.key("movie_data").open('{');
    mixedNumber(json, "stream_id", 200000 + i, i);
    json.field("name", movieTitle(i));
    json.field("added", QString::number(1'600'000'000 + i * 60));
    json.field("category_id", vodCategoryId(categoryOf(i, vodCategories)));
    json.field("container_extension", extensions[i % 3]);
    json.field("custom_sid", "");
    json.field("direct_source", "");
    json.close('}');
    json.close('}');
    return json.take();
}

namespace {

// Writes the half-hour programmes of one channel, starting two hours before guideAnchor, which
// plays the part of the present. Programmes 0 to 3 are therefore over and programme 4 starts
// exactly at the anchor. A limit of 0 or less means no limit.
QByteArray guideJson(const XtreamCatalogue &catalogue, int channel, int limit, bool onlyCurrent)
{
    const bool archive = channel % 4 == 0;
    const qint64 first = catalogue.guideAnchor - 2 * 3600;
    Json json;
    json.open('{').key("epg_listings").open('[');
    int written = 0;
    // The limit counts written rows and not skipped ones: with onlyCurrent and a limit of 2,
    // programmes 4 and 5 come out. With four programmes or fewer per channel, onlyCurrent leaves
    // the list empty.
    for (int k = 0; k < catalogue.programmesPerChannel && (limit <= 0 || written < limit); ++k) {
        const qint64 start = first + k * 1800;
        const qint64 stop = start + 1800;
        // A programme that stops exactly at the anchor counts as over, which matches the two flags
        // written below.
        if (onlyCurrent && stop <= catalogue.guideAnchor)
            continue;
        ++written;
        json.open('{');
        // Unique across channels as long as a channel has at most 1000 programmes: channel 2,
        // programme 5 gives "2005".
        json.field("id", QString::number(channel * 1000 + k));
        json.field("epg_id", QString::number(channel));
        // Title and description are the two base64 fields of a row; the others go out as plain
        // text or numbers.
        json.key("title").text(base64(XtreamCatalogue::programmeTitle(channel, k)));
        json.field("lang", "en");
        json.field("start", dateText(start));
        json.field("end", dateText(stop));
        json.key("description").text(base64(QStringLiteral("About programme %1.").arg(k)));
        json.field("channel_id", QStringLiteral("ch%1.example").arg(channel));
        json.field("start_timestamp", QString::number(start));
        json.field("stop_timestamp", QString::number(stop));
        // The start is included and the stop is not, so at the border between two programmes only
        // the later one is marked as playing.
        json.key("now_playing").number(start <= catalogue.guideAnchor && catalogue.guideAnchor < stop ? 1 : 0);
        // Set only for programmes that are over, and only on channels whose row in
        // liveStreamsJson() announces an archive.
        json.key("has_archive").number(archive && stop <= catalogue.guideAnchor ? 1 : 0);
        json.close('}');
    }
    json.close(']').close('}');
    return json.take();
}

} // namespace

// Starts with the programme playing at the anchor and goes on to the later ones. An unknown
// channel still gets an object with an empty listing, unlike the bare list that the series and
// film details answer with.
QByteArray XtreamCatalogue::shortEpgJson(const QString &streamId, int limit) const
{
    const std::optional<int> channel = liveIndex(streamId);
    if (!channel)
        return "{\"epg_listings\":[]}";
    return guideJson(*this, *channel, limit, true);
}

// Lists the full schedule without a limit, including the programmes already over, so has_archive
// can be 1 here but not in shortEpgJson().
QByteArray XtreamCatalogue::simpleDataTableJson(const QString &streamId) const
{
    const std::optional<int> channel = liveIndex(streamId);
    if (!channel)
        return "{\"epg_listings\":[]}";
    return guideJson(*this, *channel, 0, false);
}

// What id means depends on the action: a category for the three stream and series lists, where
// empty means all, and a single item for the details and guides. The category actions ignore it,
// and limit counts only for get_short_epg. Action names are compared exactly, including case.
QByteArray XtreamCatalogue::answer(const QString &action, const QString &id, int limit) const
{
    if (action == QLatin1String("get_live_categories"))
        return liveCategoriesJson();
    if (action == QLatin1String("get_vod_categories"))
        return vodCategoriesJson();
    if (action == QLatin1String("get_series_categories"))
        return seriesCategoriesJson();
    if (action == QLatin1String("get_live_streams"))
        return liveStreamsJson(id);
    if (action == QLatin1String("get_vod_streams"))
        return vodStreamsJson(id);
    if (action == QLatin1String("get_series"))
        return seriesJson(id);
    if (action == QLatin1String("get_series_info"))
        return seriesInfoJson(id);
    if (action == QLatin1String("get_vod_info"))
        return vodInfoJson(id);
    if (action == QLatin1String("get_short_epg"))
        return shortEpgJson(id, limit);
    if (action == QLatin1String("get_simple_data_table"))
        return simpleDataTableJson(id);
    // Panels answer an action they do not know with an empty list.
    return "[]";
}

} // namespace zv::test
