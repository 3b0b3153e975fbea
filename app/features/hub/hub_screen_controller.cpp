/*
 * Turns the hub's category and featured holders into lists for QML and opens what the user picks.
 * The free functions hold the rules for grouping, grid geometry and targets; the controller keeps
 * their latest results in m_sections and m_featured. Once a container is attached, a bound
 * function watches both holders, rebuilds the lists and signals only real changes. Clicks come
 * back as indices into those same lists, are checked against their bounds and end in
 * openHubCategory or openHubFeature. Until a container is attached the built-in categories are
 * shown and clicks do nothing.
 */
#include "features/hub/hub_screen_controller.h"

#include "core/reactive/view_ref.h"
#include "features/hub/hub_pages.h"
#include "features/hub/hub_state.h"
#include "state/catalog/catalogue_stats.h"
#include "widgets/dpad_focus.h"
#include "widgets/vertical_openers.h"

#include <QColor>
#include <QHash>
#include <QQuickItem>
#include <QVariantMap>

#include <cmath>

namespace zv {

namespace {

// The key doubles as the picture's name, so "radio" asks for card_radio; renaming a key also
// changes which picture is looked up.
HubFeature feature(const char *key, const char *title, const char *blurb, const char *icon, QRgb tint)
{
    const QString k = QString::fromLatin1(key);
    return {k, QString::fromUtf8(title), QString::fromUtf8(blurb), QString::fromLatin1(icon), tint,
            hubAssetPath(QStringLiteral("card_"), k)};
}

// Gives alpha first, as QML reads colour strings: 0xFFEF4444 becomes "#ffef4444".
QString colourName(QRgb rgba)
{
    return QColor::fromRgba(rgba).name(QColor::HexArgb);
}

// Falls back to the built-ins whenever the value carries no list, so the shelves are not blank
// during the first load. The result is a copy, as the pointer is only good while `value` lives.
QList<HubCat> categoriesOr(const AsyncValue<QList<HubCat>> &value)
{
    const QList<HubCat> *cats = value.valueOrNull();
    return cats ? *cats : hubBuiltInCats();
}

} // namespace

const QList<HubFeature> &hubFeatures()
{
    // The font's one style is filled: the outlined icons draw their filled glyphs.
    static const QList<HubFeature> features{
        feature("radio", "Radio", "Thousands of live stations", "radio", 0xFFEF4444),
        feature("podcasts", "Podcasts", "Stories, talk & more", "mic", 0xFFA855F7),
        feature("audiobooks", "Audiobooks", "Full books, read aloud", "auto_stories", 0xFF0EA5A5),
        feature("space", "Earth & Satellites", "Live from orbit", "satellite_alt", 0xFF6366F1),
        feature("trivia", "Daily Trivia", "Beat your streak", "contact_support", 0xFF2ED3EE),
        feature("weather", "Weather", "Your local forecast", "wb_sunny", 0xFFF59E0B),
        feature("daily_dose", "Daily Dose", "Jokes, words & facts", "emoji_objects", 0xFFEC4899),
    };
    return features;
}

NavRoute *openHubFeature(ProviderContainer &container, const QString &key)
{
    // These keys must match those in hubFeatures(); a feature added there without an entry here
    // shows a card that opens nothing. Trivia is handled apart because it starts through its own
    // entry rather than openVertical.
    static const QHash<QString, Vertical> kVerticals{
        {QStringLiteral("radio"), Vertical::radio},
        {QStringLiteral("podcasts"), Vertical::podcasts},
        {QStringLiteral("audiobooks"), Vertical::audiobooks},
        {QStringLiteral("space"), Vertical::spaceHub},
        {QStringLiteral("weather"), Vertical::worldWeather},
        {QStringLiteral("daily_dose"), Vertical::dailyDose},
    };
    if (key == u"trivia")
        return launchTriviaEntry(container, triviaHomeEntry());
    const auto found = kVerticals.constFind(key);
    return found == kVerticals.cend() ? nullptr : openVertical(container, *found);
}

QList<HubShelfSection> hubShelfSections(const QList<HubCat> &categories)
{
    // Groups as they first occur; a blank group is a group of its own, not "More".
    QList<HubShelfSection> groups;
    QHash<QString, qsizetype> at;
    for (const HubCat &cat : categories) {
        // Categories without a group share the "More" heading, also with a service group that is
        // itself called "More".
        const QString name = cat.group.value_or(QString::fromUtf16(kHubNoGroup));
        auto found = at.constFind(name);
        if (found == at.cend()) {
            // The size is read before the append, so it is the index the new group is about to
            // get. `at` stores indices rather than pointers because appending may move the list's
            // elements.
            found = at.insert(name, groups.size());
            groups.append(HubShelfSection{name, false, {}});
        }
        groups[*found].cats.append(cat);
    }

    // Groups named here come first, in this order, and absent ones are skipped. Groups met as
    // "Kids", none, "Lifestyle", "Featured Hubs" end up as Featured Hubs, Free Features,
    // Lifestyle, Kids, More. "More" is not in the list, so it keeps the place where it first
    // occurred.
    static const QStringList kKnown{QString::fromUtf16(kHubFeaturedGroup), QStringLiteral("Entertainment"),
                                    QStringLiteral("Discover"), QStringLiteral("Lifestyle"),
                                    QStringLiteral("Family & Community")};
    QList<HubShelfSection> ordered;
    for (const QString &name : kKnown) {
        const auto found = at.constFind(name);
        if (found != at.cend())
            ordered.append(groups[*found]);
    }
    for (const HubShelfSection &group : std::as_const(groups)) {
        if (!kKnown.contains(group.heading))
            ordered.append(group);
    }

    const HubShelfSection features{QString::fromUtf16(kHubFreeFeatures), true, {}};
    // The emptiness check must come first, since first() on an empty list is undefined. With no
    // categories at all the features' shelf is still returned, as the only section.
    const bool featuredFirst = !ordered.isEmpty() && ordered.first().heading == kHubFeaturedGroup;
    ordered.insert(featuredFirst ? 1 : 0, features);
    return ordered;
}

bool hubShelfCardWrapped(int count, int index)
{
    if (index < 0 || index >= count)
        return false;
    // Rows count from 0. With 10 cards the last row is 2 and holds cards 8 and 9: card 7 is in row
    // 1 and 7 + 4 = 11 lies past the end, so it is wrapped, while card 5 has card 9 below it.
    // Cards of the last row itself are not wrapped.
    const int lastRow = (count - 1) / kHubShelfColumns;
    return index / kHubShelfColumns < lastRow && index + kHubShelfColumns >= count;
}

std::optional<int> hubDownIntoShortRowPick(const QRectF &current, const QList<std::optional<QRectF>> &candidates)
{
    std::optional<int> best;
    double bestDistance = 0;
    const double centre = current.center().x();
    for (int i = 0; i < candidates.size(); ++i) {
        const std::optional<QRectF> &rect = candidates.at(i);
        // For a card whose bottom is at 100, tops from 98 to 116 count as the next row. The 2 px
        // of slack above lets slightly overlapping cards through, and the upper limit keeps out
        // rows further down.
        if (!rect || rect->top() < current.bottom() - 2 || rect->top() > current.bottom() + 16)
            continue;
        const double distance = std::abs(rect->center().x() - centre);
        // The strict comparison keeps the earlier candidate when two are equally far away.
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool hubMoveDownIntoShortRow(QQuickItem *wrapper)
{
    if (!wrapper || !wrapper->window())
        return false;
    QQuickItem *focused = wrapper->window()->activeFocusItem();
    const std::optional<QRectF> from = focusRect(focused);
    if (!from)
        return false;
    // The search starts at the wrapper's parent, so a wrapper that is a focus scope itself is not
    // chosen; the cards of the row below may lie outside it.
    QQuickItem *scope = wrapper->parentItem();
    while (scope && !scope->flags().testFlag(QQuickItem::ItemIsFocusScope))
        scope = scope->parentItem();
    if (!scope || !canTakeFocus(scope))
        return false;
    const QList<QQuickItem *> targets = focusTargetsBelow(scope);
    QList<std::optional<QRectF>> rects;
    rects.reserve(targets.size());
    // Each target keeps its slot, the focused card's being left empty, because the pick is an
    // index that is used on `targets` again below. Dropping entries here would move the focus to
    // the wrong card.
    for (QQuickItem *target : targets)
        rects.append(target == focused ? std::nullopt : focusRect(target));
    const std::optional<int> pick = hubDownIntoShortRowPick(*from, rects);
    // Our directional search keeps no way back, so there is nothing to forget after the move.
    return pick && moveFocus(targets.at(*pick));
}

QString hubCategoryCardLine(const HubCat &category)
{
    // A count of 0 or less shows the blurb instead.
    if (category.videos >= 1)
        return formatCatalogCount(category.videos) + QStringLiteral(" videos");
    return category.blurb;
}

HubCat hubFeaturedTarget(const QList<HubCat> &categories, const QString &slug)
{
    for (const HubCat &cat : categories) {
        if (cat.slug == slug)
            return cat;
    }
    return HubCat::of(HubCategory::gameShows);
}

HubScreenController::HubScreenController(QObject *parent) : ContainerBoundController(parent)
{
    // Goes through the same grouping as the bound function, so if that first finds no loaded
    // categories the lists compare equal and sectionsChanged is not sent for nothing.
    m_sections = hubShelfSections(hubBuiltInCats());
}

HubScreenController::~HubScreenController() = default;

void HubScreenController::onAttached(ProviderContainer &container)
{
    // m_ref has to be set before bind, since the bound function reaches the holders through it.
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        QList<HubShelfSection> sections = hubShelfSections(categoriesOr(m_ref->watch(hubCategoriesProvider)));
        // QML rebuilds a Repeater's cards when its list model is replaced, so an equal list is
        // dropped here. The member is assigned before the signal because readers call the getter
        // in response to it.
        if (sections != m_sections) {
            m_sections = std::move(sections);
            Q_EMIT sectionsChanged();
        }
        const AsyncValue<QList<HubFeatured>> featured = m_ref->watch(hubFeaturedProvider);
        QList<HubFeatured> list = featured.valueOr({});
        if (list != m_featured) {
            m_featured = std::move(list);
            Q_EMIT featuredChanged();
        }
    });
}

QVariantList HubScreenController::sections() const
{
    QVariantList out;
    for (const HubShelfSection &section : m_sections) {
        QVariantList cards;
        for (const HubCat &cat : section.cats) {
            cards.append(QVariantMap{
                {QStringLiteral("title"), cat.title},
                {QStringLiteral("line"), hubCategoryCardLine(cat)},
                {QStringLiteral("icon"), cat.icon},
                {QStringLiteral("tint"), colourName(cat.tint)},
                {QStringLiteral("art"), cat.card},
            });
        }
        out.append(QVariantMap{
            {QStringLiteral("heading"), section.heading},
            {QStringLiteral("features"), section.features},
            {QStringLiteral("cards"), cards},
        });
    }
    return out;
}

QVariantList HubScreenController::features() const
{
    QVariantList out;
    for (const HubFeature &f : hubFeatures()) {
        out.append(QVariantMap{
            {QStringLiteral("key"), f.key},
            {QStringLiteral("title"), f.title},
            {QStringLiteral("blurb"), f.blurb},
            {QStringLiteral("icon"), f.icon},
            {QStringLiteral("tint"), colourName(f.tint)},
            {QStringLiteral("art"), f.art},
        });
    }
    return out;
}

QVariantList HubScreenController::featured() const
{
    QVariantList out;
    for (const HubFeatured &entry : m_featured) {
        out.append(QVariantMap{
            {QStringLiteral("id"), entry.id},
            {QStringLiteral("title"), entry.title},
            {QStringLiteral("logo"), entry.logo.value_or(QString())},
        });
    }
    return out;
}

void HubScreenController::openCategory(int section, int card)
{
    ProviderContainer *scope = container();
    if (!scope || section < 0 || section >= m_sections.size())
        return;
    // `section` counts the features' shelf too. That shelf has no categories, so any card index on
    // it is turned away by the next check.
    const QList<HubCat> &cats = m_sections.at(section).cats;
    if (card < 0 || card >= cats.size())
        return;
    openHubCategory(*scope, cats.at(card));
}

void HubScreenController::openFeature(const QString &key)
{
    if (ProviderContainer *scope = container())
        openHubFeature(*scope, key);
}

void HubScreenController::openFeatured(int index)
{
    ProviderContainer *scope = container();
    if (!scope || index < 0 || index >= m_featured.size())
        return;
    // Read, not watched: the categories as last delivered.
    const QList<HubCat> cats = categoriesOr(scope->read(hubCategoriesProvider));
    // Takes the same way as a category card, so an entry whose category is the built-in news or
    // sports opens that hub and not a category screen.
    openHubCategory(*scope, hubFeaturedTarget(cats, m_featured.at(index).category));
}

} // namespace zv
