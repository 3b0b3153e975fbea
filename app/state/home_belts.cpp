/*
 * Holds the user's order of home screen rows and turns it into storage keys and back. One table,
 * kBelts, ties each enum value to its stored key and its label key, and the default order is read
 * from that same table. At creation the notifier repairs a stored list into a complete order; a
 * move then swaps two neighbours, publishes the new list and writes it out as keys. Reset goes
 * back to the default and removes the preference.
 */
#include "state/home_belts.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "state/active_content.h"

namespace zv {
namespace {

struct BeltKeys
{
    HomeBelt belt;
    const char *storage;
    const char *label;
};

// Rows must stay in the declaration order of HomeBelt, because keysOf uses the enum value as the
// index: shorts is 2 and sits in the third row. The row order is also the default display order.
constexpr BeltKeys kBelts[] = {
    {HomeBelt::continueWatching, "continue_watching", "continue_watching"},
    {HomeBelt::top10, "top10", "top_10"},
    {HomeBelt::shorts, "shorts", "trending_shorts"},
    {HomeBelt::cinema, "cinema", "whats_on_at_the_movies"},
    {HomeBelt::watchlist, "watchlist", "my_list"},
    {HomeBelt::movies, "movies", "movies"},
    {HomeBelt::series, "series", "series_and_shows"},
    {HomeBelt::live, "live", "live_or_favourites"},
    {HomeBelt::recordings, "recordings", "recordings"},
    {HomeBelt::sharedWithMe, "shared_with_me", "shared_with_me"},
    {HomeBelt::movieCategories, "movie_categories", "movie_categories"},
    {HomeBelt::seriesCategories, "series_categories", "series_categories"},
};

const BeltKeys &keysOf(HomeBelt belt)
{
    return kBelts[static_cast<int>(belt)];
}

// Inserts `belt` right after `anchor`, or at the front when the anchor is not
// there yet.
void insertAfter(QList<HomeBelt> &order, HomeBelt anchor, HomeBelt belt)
{
    const qsizetype at = order.indexOf(anchor);
    // An anchor at index 1 puts the belt at 2 and shifts the rest back by one.
    order.insert(at < 0 ? 0 : at + 1, belt);
}

} // namespace

const QList<HomeBelt> &defaultHomeBeltOrder()
{
    static const QList<HomeBelt> order = [] {
        QList<HomeBelt> all;
        for (const BeltKeys &keys : kBelts)
            all.append(keys.belt);
        return all;
    }();
    return order;
}

QString homeBeltStorageKey(HomeBelt belt)
{
    return QString::fromLatin1(keysOf(belt).storage);
}

QString homeBeltLabelKey(HomeBelt belt)
{
    return QString::fromLatin1(keysOf(belt).label);
}

QStringList homeBeltStorageKeys(const QList<HomeBelt> &order)
{
    QStringList keys;
    keys.reserve(order.size());
    for (const HomeBelt belt : order)
        keys.append(homeBeltStorageKey(belt));
    return keys;
}

QList<HomeBelt> repairedHomeBeltOrder(const QStringList &stored)
{
    QList<HomeBelt> order;
    for (const QString &key : stored) {
        for (const BeltKeys &keys : kBelts) {
            if (key == QLatin1String(keys.storage)) {
                if (!order.contains(keys.belt))
                    order.append(keys.belt);
                break;
            }
        }
    }
    // Belts are filled in default order, so continueWatching and top10 are in the list before
    // shorts and cinema look for them. From stored movies, top10 the result starts movies, top10,
    // cinema, continueWatching, shorts, and the rest follow.
    for (const HomeBelt belt : defaultHomeBeltOrder()) {
        if (order.contains(belt))
            continue;
        if (belt == HomeBelt::shorts)
            insertAfter(order, HomeBelt::continueWatching, belt);
        else if (belt == HomeBelt::cinema)
            insertAfter(order, HomeBelt::top10, belt);
        else
            order.append(belt);
    }
    return order;
}

HomeBeltOrderNotifier::HomeBeltOrderNotifier(PreferencesStore &prefs)
    : Notifier(defaultHomeBeltOrder())
    , m_prefs(prefs)
{
    // Loading repairs the order in memory only; the preference changes on the
    // next move.
    if (const std::optional<QStringList> stored = m_prefs.getStringList(kHomeBeltOrderPreference))
        setState(repairedHomeBeltOrder(*stored));
}

void HomeBeltOrderNotifier::moveUp(HomeBelt belt)
{
    const qsizetype at = state().indexOf(belt);
    // indexOf returns -1 for an absent belt, so this one test covers both that and the first
    // place.
    if (at > 0)
        swap(at, at - 1);
}

void HomeBeltOrderNotifier::moveDown(HomeBelt belt)
{
    const qsizetype at = state().indexOf(belt);
    if (at >= 0 && at + 1 < state().size())
        swap(at, at + 1);
}

void HomeBeltOrderNotifier::swap(qsizetype at, qsizetype with)
{
    QList<HomeBelt> next = state();
    next.swapItemsAt(at, with);
    setState(next);
    m_prefs.setStringList(kHomeBeltOrderPreference, homeBeltStorageKeys(next));
}

QCoro::Task<void> HomeBeltOrderNotifier::reset()
{
    if (state() != defaultHomeBeltOrder())
        setState(defaultHomeBeltOrder());
    // Runs even when the order is already the default, since moving a belt up and back down leaves
    // the default order saved.
    m_prefs.remove(kHomeBeltOrderPreference);
    co_return;
}

// Lives for the whole process: the order is loaded once.
const NotifierProvider<HomeBeltOrderNotifier> homeBeltOrderProvider = NotifierProvider<HomeBeltOrderNotifier>([](Ref &ref) {
    return std::make_unique<HomeBeltOrderNotifier>(*ref.watch(preferencesStoreProvider));
}).named("homeBeltOrderProvider");

} // namespace zv
