#pragma once

#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace zv {

class PreferencesStore;

// The rows of the home screen below its fixed top, in their default order.
enum class HomeBelt {
    continueWatching,
    top10,
    shorts,
    cinema,
    watchlist,
    movies,
    series,
    live,
    recordings,
    sharedWithMe,
    movieCategories,
    seriesCategories,
};

// Preference holding the storage keys of the belts in display order.
inline const QString kHomeBeltOrderPreference = QStringLiteral("home_belt_order");

// The twelve belts in default order.
const QList<HomeBelt> &defaultHomeBeltOrder();
// Written in "home_belt_order" and held in the hidden-belts set ("top10",
// "shared_with_me" …).
QString homeBeltStorageKey(HomeBelt belt);
// The translation key of the belt's name ("top_10", "trending_shorts" …).
QString homeBeltLabelKey(HomeBelt belt);
// The storage keys of `order`, in order.
QStringList homeBeltStorageKeys(const QList<HomeBelt> &order);

// A stored order made whole: unknown and repeated keys are dropped, and each
// missing belt is added in default order, "shorts" after continue watching and
// "cinema" after the top ten, any other at the end. Pure.
QList<HomeBelt> repairedHomeBeltOrder(const QStringList &stored);

// The user's belt order; always all twelve belts, each once. Loads
// "home_belt_order" when created and writes it after every move that changed
// something.
class HomeBeltOrderNotifier : public Notifier<QList<HomeBelt>>
{
public:
    explicit HomeBeltOrderNotifier(PreferencesStore &prefs);

    // Nothing happens at either end.
    void moveUp(HomeBelt belt);
    void moveDown(HomeBelt belt);
    // The default order; the saved order is removed.
    QCoro::Task<void> reset();

private:
    void swap(qsizetype at, qsizetype with);

    PreferencesStore &m_prefs;
};

extern const NotifierProvider<HomeBeltOrderNotifier> homeBeltOrderProvider;

} // namespace zv
