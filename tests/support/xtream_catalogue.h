#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace zv::test {

// The catalogue of the stand-in Xtream panel, generated from its sizes alone: the same sizes
// always give the same bytes. Answers carry the untidy shapes real panels send (ids as numbers
// or as text, numbers as text, "yes" and "1" for booleans, Base64 guide texts, episode maps as
// objects or as lists of lists, backdrops as lists with blanks), so every reader meets them.
//
// Depends on Qt Core only, so the decode benchmark can generate its inputs with it.
struct XtreamCatalogue
{
    int liveCategories = 4;
    int liveChannels = 40;
    int vodCategories = 4;
    int movies = 40;
    int seriesCategories = 3;
    int series = 12;
    // How many of the film and of the series categories are named as the new titles' shelves
    // are ("New Releases", "Recently Added" …), spread evenly through the list; none by default.
    int freshVodCategories = 0;
    int freshSeriesCategories = 0;
    int seasonsPerSeries = 2;
    int episodesPerSeason = 3;
    // Programmes per channel in the whole guide, 30 minutes each, the first starting two hours
    // before the anchor ("now" of the panel, epoch seconds).
    int programmesPerChannel = 12;
    qint64 guideAnchor = 1'700'000'000;
    // With n > 0, the last of every n channels, films and series is named with "News" in it and
    // the middle one with the Arabic "أخبار", so a search for either word has hits; 0 keeps the
    // plain names below.
    int newsEvery = 0;
    // Trailer ids by film index, written into those films' youtube_trailer; the others keep "".
    QMap<int, QString> movieTrailers;

    // Ids and names by position, for tests that check what they got.
    static QString liveStreamId(int index) { return QString::number(1000 + index); }
    static QString movieId(int index) { return QString::number(200000 + index); }
    static QString seriesId(int index) { return QString::number(5000 + index); }
    static QString liveCategoryId(int index) { return QString::number(1 + index); }
    static QString vodCategoryId(int index) { return QString::number(101 + index); }
    static QString seriesCategoryId(int index) { return QString::number(201 + index); }
    static QString liveName(int index);
    static QString movieName(int index);
    static QString seriesName(int index);
    static QString programmeTitle(int channel, int programme);
    // The names the answers carry: the plain ones above unless newsEvery names this one.
    QString liveTitle(int index) const;
    QString movieTitle(int index) const;
    QString seriesTitle(int index) const;
    // Category of the item at `index` among `count` categories.
    static int categoryOf(int index, int count) { return count > 0 ? index % count : 0; }
    // Series stored with episodes as a list of season lists rather than an object.
    static bool episodesAsLists(int seriesIndex) { return seriesIndex % 3 == 2; }
    // Position of an item from its id; none when the id is not one of this catalogue's.
    std::optional<int> liveIndex(const QString &streamId) const;
    std::optional<int> movieIndex(const QString &vodId) const;
    std::optional<int> seriesIndex(const QString &seriesId) const;

    QByteArray liveCategoriesJson() const;
    QByteArray vodCategoriesJson() const;
    QByteArray seriesCategoriesJson() const;
    // All items, or those of one category id.
    QByteArray liveStreamsJson(const QString &categoryId = {}) const;
    QByteArray vodStreamsJson(const QString &categoryId = {}) const;
    QByteArray seriesJson(const QString &categoryId = {}) const;
    // "[]" for an id the catalogue does not hold, as panels answer.
    QByteArray seriesInfoJson(const QString &seriesId) const;
    QByteArray vodInfoJson(const QString &vodId) const;
    // Programmes that have not ended at the anchor, at most `limit`.
    QByteArray shortEpgJson(const QString &streamId, int limit) const;
    QByteArray simpleDataTableJson(const QString &streamId) const;

    // The answer to one player_api action ("" is not an action: use the panel's account).
    // `id` is the category id of list actions and the item id of the others.
    QByteArray answer(const QString &action, const QString &id = {}, int limit = 4) const;

    bool operator==(const XtreamCatalogue &) const = default;
};

} // namespace zv::test
