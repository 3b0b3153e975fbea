#pragma once

#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"
#include "data/models/category.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace zv {

class PreferencesStore;

enum class CatOrderKind { live, movie, series };

// "live", "movie", "series".
QString catOrderKindName(CatOrderKind kind);
// "category_order_" + the kind's name: a JSON array of category ids, shared by all playlists.
QString categoryOrderKey(CatOrderKind kind);

// The saved category orders by kind; a kind without a saved order is absent. Sync writes the
// same keys directly and then has the holder rebuilt.
class CategoryOrderNotifier : public Notifier<QMap<CatOrderKind, QStringList>>
{
public:
    explicit CategoryOrderNotifier(PreferencesStore &prefs);

    // `shown` is the complete list of ids as shown. Nothing happens when `id` is not in it or
    // cannot move that way; otherwise the moved list becomes the kind's saved order.
    QCoro::Task<void> moveUp(CatOrderKind kind, QStringList shown, QString id);
    QCoro::Task<void> moveDown(CatOrderKind kind, QStringList shown, QString id);

private:
    void save(CatOrderKind kind, QStringList ids);

    PreferencesStore &m_prefs;
};

extern const NotifierProvider<CategoryOrderNotifier> categoryOrderProvider;

// The categories in saved order; those the order does not name follow in the order given.
// Unchanged for an empty order or fewer than two categories. Pure.
QList<Category> applyCategoryOrder(const QStringList &savedIds, const QList<Category> &categories);

} // namespace zv
