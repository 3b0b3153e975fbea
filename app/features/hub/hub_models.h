#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRgb>
#include <QString>

#include <optional>
#include <stdexcept>

namespace zv {

// The free hub's categories that the program knows without the service, in their order.
enum class HubCategory { liveCams, news, sports, gameShows, comedy, documentaries, crime, ufo };

// Fixed English texts, shown as they stand in every language.
struct HubCategoryInfo
{
    QString slug;
    QString title;
    QString blurb;
    QString icon; // a ZelvoIcons name
    QRgb tint;
    QString assetKey; // what the category and banner pictures are named by
};

const QList<HubCategory> &hubBuiltInCategories();
const HubCategoryInfo &hubCategoryInfo(HubCategory category);
std::optional<HubCategory> hubBuiltInOfSlug(const QString &slug);

// The ZelvoIcons name for a service's icon word; any word it does not know gives "widgets".
QString hubIconFor(const QString &word);

// "assets/hub/" + prefix + name + ".webp" when the name may name a picture of ours
// (lower-case letters, digits and "_", at most 40); otherwise empty: the view's fallback.
QString hubAssetPath(const QString &prefix, const QString &name);

// An answer of the hub service that is not what it must be.
class HubParseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One category as the hub shows it.
struct HubCat
{
    QString slug;
    QString title;
    QString blurb;
    QString icon;
    QRgb tint = 0xFF3B82F6;
    QString art;
    std::optional<QString> banner;
    QString card;
    int videos = 0;
    std::optional<QString> group;
    std::optional<HubCategory> builtIn;

    static HubCat of(HubCategory category);
    // An entry of the categories answer; throws HubParseError when a field has the wrong type.
    static HubCat fromJson(const QJsonObject &entry);
    // A copy with each of the three replaced when given.
    HubCat withServer(std::optional<QString> group, std::optional<QString> title, std::optional<int> videos) const;
    // "#1e88e5" and "1e88e5" give 0xFF1E88E5; anything but six hex digits gives 0xFF3B82F6.
    static QRgb hexTint(const QString &text);

    bool operator==(const HubCat &) const = default;
};

// HubCat::of of the eight built-ins, in order.
QList<HubCat> hubBuiltInCats();

struct HubItem
{
    QString id; // the video id as the service gave it
    QString title;
    std::optional<QString> thumb;
    int duration = 0; // seconds; 0 when unknown

    static HubItem fromJson(const QJsonValue &entry);
    // "" under a second, "0m" … "59m", then "1h 0m", "1h 2m".
    QString durationLabel() const;

    bool operator==(const HubItem &) const = default;
};

struct HubCollection
{
    qint64 id = 0;
    QString title;
    int count = 0; // what the collection announces; 0 when not given
    std::optional<QString> logo;
    QList<HubItem> items;

    static HubCollection fromJson(const QJsonValue &entry);

    bool operator==(const HubCollection &) const = default;
};

struct HubFeatured
{
    qint64 id = 0; // the collection's id
    QString category; // its category's slug
    QString title;
    std::optional<QString> logo;

    static HubFeatured fromJson(const QJsonValue &entry);

    bool operator==(const HubFeatured &) const = default;
};

// The paging state of one collection.
struct HubCollectionPage
{
    QList<HubItem> items;
    bool reachedEnd = false;
    bool loading = false;
    bool failed = false;

    HubCollectionPage copyWith(bool failed, bool loading) const;

    bool operator==(const HubCollectionPage &) const = default;
};

// Readers of whole answers (the body of a 200 answer); each throws HubParseError when the
// body is not a JSON object or an entry or field has the wrong type. A missing or null list
// reads as empty.

// The merged category list: the built-ins with the answer's groups, titles and counts, then
// the answer's other categories in answer order.
QList<HubCat> mergeHubCategories(const QByteArray &answer);
// The collections of the first category of a one-category answer.
QList<HubCollection> readHubCategoryAnswer(const QByteArray &answer);
QList<HubFeatured> readHubFeaturedAnswer(const QByteArray &answer);
QList<HubItem> readHubItemsAnswer(const QByteArray &answer);

} // namespace zv
