/*
 * Turns the hub's JSON answers into categories, collections, featured entries and items, and holds
 * the built-in categories that exist without any answer. Each read function parses the bytes with
 * answerObject(), takes one list from it and passes the entries to the fromJson() of their type.
 * The small field readers share one rule: an absent or null field gets a default, while a wrongly
 * typed one throws HubParseError and fails the whole answer. mergeHubCategories() then lays the
 * service's data over the built-ins. Picture paths go through hubAssetPath(), which accepts plain
 * names only.
 */
#include "features/hub/hub_models.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

namespace {

// This order is the one hubBuiltInCats() and the merged list come out in.
const QList<HubCategory> kBuiltIns{HubCategory::liveCams, HubCategory::news,          HubCategory::sports,
                                   HubCategory::gameShows, HubCategory::comedy,       HubCategory::documentaries,
                                   HubCategory::crime,     HubCategory::ufo};

const HubCategoryInfo &infoAt(int index)
{
    // Indexed by the enum's numeric value with no bounds check, so a new category needs its row at
    // the matching position. The last text of a row is the picture key, which can differ from the
    // slug: "livecams" for "live_cams".
    static const HubCategoryInfo kInfo[] = {
        {QStringLiteral("live_cams"), QStringLiteral("Live Cams"), QStringLiteral("See the world in real time"),
         QStringLiteral("videocam"), 0xFFE5484D, QStringLiteral("livecams")},
        {QStringLiteral("news"), QStringLiteral("News Hub"), QStringLiteral("Top stories & updates"),
         QStringLiteral("public"), 0xFF3B82F6, QStringLiteral("news")},
        {QStringLiteral("sports"), QStringLiteral("Sports Hub"), QStringLiteral("Highlights & live action"),
         QStringLiteral("sports_soccer"), 0xFF22C55E, QStringLiteral("sports")},
        {QStringLiteral("game_shows"), QStringLiteral("Game Shows"), QStringLiteral("Classic & modern favourites"),
         QStringLiteral("emoji_events"), 0xFFF59E0B, QStringLiteral("gameshows")},
        {QStringLiteral("comedy"), QStringLiteral("Comedy"), QStringLiteral("Stand-up, sketch & more"),
         QStringLiteral("sentiment_very_satisfied"), 0xFFA855F7, QStringLiteral("comedy")},
        {QStringLiteral("documentaries"), QStringLiteral("Documentaries"), QStringLiteral("Knowledge that inspires"),
         QStringLiteral("menu_book"), 0xFF14B8A6, QStringLiteral("documentaries")},
        {QStringLiteral("crime"), QStringLiteral("Crime"), QStringLiteral("Real stories & investigations"),
         QStringLiteral("local_police"), 0xFFF43F5E, QStringLiteral("crime")},
        {QStringLiteral("ufo"), QStringLiteral("UFO & Unexplained"), QStringLiteral("Mysteries beyond our world"),
         QStringLiteral("travel_explore"), 0xFF60A5FA, QStringLiteral("ufo")},
    };
    return kInfo[index];
}

const QString kFeaturedHubs = QStringLiteral("Featured Hubs");

[[noreturn]] void fail(const char *what)
{
    throw HubParseError(what);
}

QJsonObject objectOf(const QJsonValue &value, const char *what)
{
    if (!value.isObject())
        fail(what);
    return value.toObject();
}

// A field that must be a text when present; absent and null give none.
std::optional<QString> optText(const QJsonObject &o, QLatin1StringView key)
{
    // Absent and null are told apart from a wrong type: the first two are allowed, and only the
    // last fails the answer.
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw HubParseError(QStringLiteral("hub answer: \"%1\" is not a text").arg(key).toStdString());
    return v.toString();
}

QString text(const QJsonObject &o, QLatin1StringView key)
{
    // For fields where absent and empty mean the same; callers that must tell them apart use
    // optText().
    return optText(o, key).value_or(QString());
}

// A number cut to a whole one, kept inside the range of the type.
template<typename Int>
std::optional<Int> optWhole(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        throw HubParseError(QStringLiteral("hub answer: \"%1\" is not a number").arg(key).toStdString());
    // Cuts toward zero: 12.9 becomes 12 and -3.7 becomes -3.
    const double cut = std::trunc(v.toDouble());
    const double lo = static_cast<double>(std::numeric_limits<Int>::min());
    const double hi = static_cast<double>(std::numeric_limits<Int>::max());
    // The limits are tested before the cast, because casting a double outside the type's range is
    // undefined. A value of 3000000000 read as a 32-bit int becomes 2147483647.
    if (cut <= lo)
        return std::numeric_limits<Int>::min();
    // Must be >= and not >: the largest qint64 rounds up to 2^63 as a double, which no longer fits
    // the type.
    if (cut >= hi)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(cut);
}

QJsonArray optList(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    // A missing list reads as an empty one, so callers simply loop over nothing.
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw HubParseError(QStringLiteral("hub answer: \"%1\" is not a list").arg(key).toStdString());
    return v.toArray();
}

QJsonObject answerObject(const QByteArray &answer)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    // Valid JSON is not enough: a top-level array is refused too, since the readers look fields up
    // by name.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        fail("hub answer is not a JSON object");
    return doc.object();
}

bool isSixHexDigits(const QString &s)
{
    if (s.size() != 6)
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

} // namespace

const QList<HubCategory> &hubBuiltInCategories()
{
    return kBuiltIns;
}

const HubCategoryInfo &hubCategoryInfo(HubCategory category)
{
    return infoAt(static_cast<int>(category));
}

std::optional<HubCategory> hubBuiltInOfSlug(const QString &slug)
{
    // An exact, case-sensitive match; a slug that is none of the built-ins gives nullopt.
    for (HubCategory c : kBuiltIns) {
        if (hubCategoryInfo(c).slug == slug)
            return c;
    }
    return std::nullopt;
}

QString hubIconFor(const QString &word)
{
    // The service's words, each drawn as the icon of that name; the filled glyph stands for an
    // outlined one, since the icon font has only the filled set.
    static const QSet<QString> kKnown{
        "videocam",    "public",        "sports_soccer",  "child_care",     "movie",          "emoji_events",
        "sentiment_very_satisfied",     "menu_book",      "local_police",   "travel_explore", "live_tv",
        "account_balance",              "forest",         "music_note",     "directions_car", "restaurant",
        "local_dining", "directions_walk", "theaters",    "forum",          "sensors",        "star",
        "sports_esports", "auto_stories", "church",       "science",        "handyman",       "memory",
        "favorite",    "language",      "landscape",      "wb_sunny",       "temple_hindu",   "mosque",
        "star_half",   "beach_access",  "savings",        "widgets"};
    // Covers the empty word too, which is what a category without an icon field passes in.
    if (!kKnown.contains(word))
        return QStringLiteral("widgets");
    // The outlined star and heart are their border icons.
    if (word == u"star")
        return QStringLiteral("star_border");
    if (word == u"favorite")
        return QStringLiteral("favorite_border");
    return word;
}

QString hubAssetPath(const QString &prefix, const QString &name)
{
    // Anchored as a whole: "$" alone would let a slug end in a line break.
    static const QRegularExpression kSafe(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9_]{1,40}")));
    // An empty result means no picture. "cat_" with "crime" gives "assets/hub/cat_crime.webp",
    // while a name with a capital, a dot, a slash or more than 40 characters gives nothing. The
    // prefix isn't checked, so it should stay a constant of the caller.
    if (!kSafe.match(name).hasMatch())
        return {};
    return QStringLiteral("assets/hub/") + prefix + name + QStringLiteral(".webp");
}

HubCat HubCat::of(HubCategory category)
{
    const HubCategoryInfo &info = hubCategoryInfo(category);
    HubCat cat;
    cat.slug = info.slug;
    cat.title = info.title;
    cat.blurb = info.blurb;
    cat.icon = info.icon;
    cat.tint = info.tint;
    // Art and banner are named by the asset key but the card by the slug, so live cams use
    // "cat_livecams.webp" and "card_live_cams.webp".
    cat.art = hubAssetPath(QStringLiteral("cat_"), info.assetKey);
    // These two leave banner as HubCat sets it by default.
    if (category != HubCategory::news && category != HubCategory::sports)
        cat.banner = hubAssetPath(QStringLiteral("banner_"), info.assetKey);
    cat.card = hubAssetPath(QStringLiteral("card_"), info.slug);
    cat.builtIn = category;
    return cat;
}

HubCat HubCat::fromJson(const QJsonObject &entry)
{
    // Reads a category the service describes. Here all three pictures are named by the slug, as
    // there is no separate asset key, and builtIn is left untouched.
    HubCat cat;
    cat.slug = text(entry, QLatin1StringView("slug"));
    // The slug stands in only when the title is absent or null; an empty title stays empty.
    cat.title = optText(entry, QLatin1StringView("title")).value_or(cat.slug);
    cat.blurb = text(entry, QLatin1StringView("blurb"));
    cat.icon = hubIconFor(text(entry, QLatin1StringView("icon")));
    cat.tint = hexTint(text(entry, QLatin1StringView("tint")));
    cat.videos = optWhole<int>(entry, QLatin1StringView("videos")).value_or(0);
    // An absent group stays unset, while one made of spaces becomes an empty text.
    // mergeHubCategories() treats both as no group.
    if (const std::optional<QString> group = optText(entry, QLatin1StringView("group")))
        cat.group = group->trimmed();
    cat.art = hubAssetPath(QStringLiteral("cat_"), cat.slug);
    // A slug that may not name a picture has no banner either: the screen draws its fallback.
    if (const QString banner = hubAssetPath(QStringLiteral("banner_"), cat.slug); !banner.isEmpty())
        cat.banner = banner;
    cat.card = hubAssetPath(QStringLiteral("card_"), cat.slug);
    return cat;
}

// Works on a copy; an argument without a value leaves the category's own field as it is.
HubCat HubCat::withServer(std::optional<QString> group, std::optional<QString> title, std::optional<int> videos) const
{
    HubCat copy = *this;
    if (group)
        copy.group = std::move(group);
    if (title)
        copy.title = *title;
    if (videos)
        copy.videos = *videos;
    return copy;
}

QRgb HubCat::hexTint(const QString &text)
{
    QString digits = text;
    digits.remove(u'#');
    // Trimmed after the "#" is gone, so spaces between the sign and the digits fall away too.
    digits = digits.trimmed();
    // Anything but six hex digits, including the short three-digit form and an empty text, gets
    // this default colour.
    if (!isSixHexDigits(digits))
        return 0xFF3B82F6;
    // Six digits fill only the lower 24 bits, so the top byte is free for full opacity: "#22C55E"
    // gives 0xFF22C55E.
    return 0xFF000000u | digits.toUInt(nullptr, 16);
}

QList<HubCat> hubBuiltInCats()
{
    QList<HubCat> cats;
    cats.reserve(kBuiltIns.size());
    for (HubCategory c : kBuiltIns)
        cats.append(HubCat::of(c));
    return cats;
}

HubItem HubItem::fromJson(const QJsonValue &value)
{
    // Only the entry itself must be an object; a missing id or title becomes an empty text and a
    // missing duration 0.
    const QJsonObject entry = objectOf(value, "hub answer: an item is not an object");
    HubItem item;
    item.id = text(entry, QLatin1StringView("id"));
    item.title = text(entry, QLatin1StringView("title"));
    item.thumb = optText(entry, QLatin1StringView("thumb"));
    item.duration = optWhole<int>(entry, QLatin1StringView("duration")).value_or(0);
    return item;
}

QString HubItem::durationLabel() const
{
    // Zero and negative lengths have no label. From 1 to 59 seconds the label is "0m", since
    // seconds are dropped and not rounded.
    if (duration < 1)
        return {};
    const int hours = duration / 3600;
    const int minutes = (duration % 3600) / 60;
    if (hours == 0)
        return QString::number(minutes) + u'm';
    // 5400 seconds give 1 hour and (5400 % 3600) / 60 = 30 minutes, so "1h 30m"; a full hour reads
    // "1h 0m".
    return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes) + u'm';
}

HubCollection HubCollection::fromJson(const QJsonValue &value)
{
    const QJsonObject entry = objectOf(value, "hub answer: a collection is not an object");
    const std::optional<qint64> id = optWhole<qint64>(entry, QLatin1StringView("id"));
    // The one field of a collection that may not be missing; an id of 0 is accepted.
    if (!id)
        fail("hub answer: a collection has no id");
    optText(entry, QLatin1StringView("slug")); // only its type is checked
    HubCollection collection;
    collection.id = *id;
    collection.title = text(entry, QLatin1StringView("title"));
    // 0 stands for no announced count, the value hubCollectionCountText() shows without a total.
    collection.count = optWhole<int>(entry, QLatin1StringView("count")).value_or(0);
    collection.logo = optText(entry, QLatin1StringView("logo"));
    const QJsonArray items = optList(entry, QLatin1StringView("items"));
    collection.items.reserve(items.size());
    // One malformed item throws out of the loop, so a collection is never returned with part of
    // its items.
    for (const QJsonValue &item : items)
        collection.items.append(HubItem::fromJson(item));
    return collection;
}

HubFeatured HubFeatured::fromJson(const QJsonValue &value)
{
    const QJsonObject entry = objectOf(value, "hub answer: a featured entry is not an object");
    const std::optional<qint64> id = optWhole<qint64>(entry, QLatin1StringView("id"));
    if (!id)
        fail("hub answer: a featured entry has no id");
    optWhole<qint64>(entry, QLatin1StringView("count")); // only its type is checked
    HubFeatured featured;
    featured.id = *id;
    featured.category = text(entry, QLatin1StringView("category"));
    featured.title = text(entry, QLatin1StringView("title"));
    featured.logo = optText(entry, QLatin1StringView("logo"));
    return featured;
}

// Changes only the two state flags; the items and the end mark are carried over, so a failed load
// keeps what was loaded.
HubCollectionPage HubCollectionPage::copyWith(bool failedNow, bool loadingNow) const
{
    HubCollectionPage copy = *this;
    copy.failed = failedNow;
    copy.loading = loadingNow;
    return copy;
}

// Gives the built-ins first, in their own order and updated from the answer, then the service's
// further categories in the order they came. An answer with no categories still gives the full set
// of built-ins; one that can't be parsed throws.
QList<HubCat> mergeHubCategories(const QByteArray &answer)
{
    const QJsonArray entries = optList(answerObject(answer), QLatin1StringView("categories"));
    const QList<HubCat> builtIns = hubBuiltInCats();
    // Starts with the built-in slugs, so an entry for one of them updates it below and isn't added
    // as an extra.
    QSet<QString> seen;
    for (const HubCat &cat : builtIns)
        seen.insert(cat.slug);

    QHash<QString, int> counts;
    QHash<QString, QString> groups;
    QHash<QString, QString> titles;
    QList<HubCat> extras;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = objectOf(value, "hub answer: a category is not an object");
        // Every entry is read whole first, so a wrongly typed field fails the answer.
        const HubCat cat = HubCat::fromJson(entry);
        if (cat.slug.isEmpty())
            continue;
        // Inserting replaces, so the last entry of a repeated slug decides a built-in's values:
        // videos of 5 and then 9 give 9. An entry without the field counts as 0, which also
        // replaces the built-in's number.
        counts.insert(cat.slug, cat.videos);
        if (cat.group && !cat.group->isEmpty())
            groups.insert(cat.slug, *cat.group);
        // Read again from the entry because cat.title has already fallen back to the slug. An
        // entry of just "ufo" would otherwise rename "UFO & Unexplained" to "ufo". Trimming serves
        // only the test; the title is kept with its spaces.
        if (const std::optional<QString> title = optText(entry, QLatin1StringView("title")); title && !title->trimmed().isEmpty())
            titles.insert(cat.slug, *title);
        // For further categories the first entry of a slug wins, unlike the built-ins' values
        // above.
        if (!seen.contains(cat.slug)) {
            seen.insert(cat.slug);
            extras.append(cat);
        }
    }

    QList<HubCat> merged;
    merged.reserve(builtIns.size() + extras.size());
    for (const HubCat &cat : builtIns) {
        std::optional<QString> group;
        // The service's group goes first, then the featured group for these four. The other
        // built-ins pass no value and keep the group they have.
        if (groups.contains(cat.slug))
            group = groups.value(cat.slug);
        else if (cat.builtIn == HubCategory::liveCams || cat.builtIn == HubCategory::news
                 || cat.builtIn == HubCategory::sports || cat.builtIn == HubCategory::gameShows)
            group = kFeaturedHubs;
        const std::optional<QString> title = titles.contains(cat.slug) ? std::optional(titles.value(cat.slug)) : std::nullopt;
        // A count of 0 from the service is still a value, so presence in the hash is tested and
        // not the number.
        const std::optional<int> videos = counts.contains(cat.slug) ? std::optional(counts.value(cat.slug)) : std::nullopt;
        merged.append(cat.withServer(group, title, videos));
    }
    merged.append(extras);
    return merged;
}

QList<HubCollection> readHubCategoryAnswer(const QByteArray &answer)
{
    const QJsonArray categories = optList(answerObject(answer), QLatin1StringView("categories"));
    // No category in the answer means no collections, not an error.
    if (categories.isEmpty())
        return {};
    // Only the first category is read; entries after it are ignored, even malformed ones.
    const QJsonObject first = objectOf(categories.first(), "hub answer: a category is not an object");
    const QJsonArray entries = optList(first, QLatin1StringView("collections"));
    QList<HubCollection> collections;
    collections.reserve(entries.size());
    for (const QJsonValue &entry : entries)
        collections.append(HubCollection::fromJson(entry));
    return collections;
}

QList<HubFeatured> readHubFeaturedAnswer(const QByteArray &answer)
{
    // The order of the answer is kept, and duplicates stay. A missing "featured" list gives an
    // empty result, while one entry without an id fails the whole answer.
    const QJsonArray entries = optList(answerObject(answer), QLatin1StringView("featured"));
    QList<HubFeatured> featured;
    featured.reserve(entries.size());
    for (const QJsonValue &entry : entries)
        featured.append(HubFeatured::fromJson(entry));
    return featured;
}

QList<HubItem> readHubItemsAnswer(const QByteArray &answer)
{
    // An empty or missing list is a valid answer with no items, so the caller can tell it from a
    // failure, which throws.
    const QJsonArray entries = optList(answerObject(answer), QLatin1StringView("items"));
    QList<HubItem> items;
    items.reserve(entries.size());
    for (const QJsonValue &entry : entries)
        items.append(HubItem::fromJson(entry));
    return items;
}

} // namespace zv
