/*
 * Keeps the user's category order for each kind and applies it to category lists. The notifier
 * reads the stored JSON arrays once when it is built; after that a move changes its state and
 * writes the same order back to preferences. applyCategoryOrder is separate from the notifier and
 * works on the ids it is handed.
 */
#include "state/category_order.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "state/active_content.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zv {

namespace {

constexpr CatOrderKind allKinds[] = {CatOrderKind::live, CatOrderKind::movie, CatOrderKind::series};

// The saved ids of one stored value; empty when it does not parse or is not a non-empty array.
QStringList parseOrder(const QString &text)
{
    using json = nlohmann::ordered_json;
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    const json parsed = json::parse(text.toStdString(), nullptr, false);
    QStringList ids;
    if (parsed.is_discarded() || !parsed.is_array())
        return ids;
    // Entries that are not strings are kept as their JSON text, so the number 12 becomes the id
    // "12" and still matches a category with that id.
    for (const json &entry : parsed)
        ids.append(entry.is_string() ? QString::fromStdString(entry.get<std::string>()) : QString::fromStdString(entry.dump()));
    return ids;
}

} // namespace

QString catOrderKindName(CatOrderKind kind)
{
    switch (kind) {
    case CatOrderKind::live:
        return QStringLiteral("live");
    case CatOrderKind::movie:
        return QStringLiteral("movie");
    case CatOrderKind::series:
        return QStringLiteral("series");
    }
    return {};
}

QString categoryOrderKey(CatOrderKind kind)
{
    return QStringLiteral("category_order_") + catOrderKindName(kind);
}

CategoryOrderNotifier::CategoryOrderNotifier(PreferencesStore &prefs)
    : Notifier({})
    , m_prefs(prefs)
{
    QMap<CatOrderKind, QStringList> orders;
    for (const CatOrderKind kind : allKinds) {
        const std::optional<QString> stored = m_prefs.getString(categoryOrderKey(kind));
        if (!stored)
            continue;
        QStringList ids = parseOrder(*stored);
        // An unreadable or empty order is left out of the map, so it looks the same as one that
        // was never saved.
        if (!ids.isEmpty())
            orders.insert(kind, std::move(ids));
    }
    if (!orders.isEmpty())
        setState(std::move(orders));
}

QCoro::Task<void> CategoryOrderNotifier::moveUp(CatOrderKind kind, QStringList shown, QString id)
{
    const qsizetype at = shown.indexOf(id);
    // Covers both an id that is not found (-1) and one already first (0). Moving c up in a, b, c
    // finds it at 2 and saves a, c, b.
    if (at <= 0)
        co_return;
    shown.swapItemsAt(at, at - 1);
    save(kind, std::move(shown));
}

QCoro::Task<void> CategoryOrderNotifier::moveDown(CatOrderKind kind, QStringList shown, QString id)
{
    const qsizetype at = shown.indexOf(id);
    if (at < 0 || at + 1 >= shown.size())
        co_return;
    shown.swapItemsAt(at, at + 1);
    save(kind, std::move(shown));
}

void CategoryOrderNotifier::save(CatOrderKind kind, QStringList ids)
{
    // Starts from a copy of the whole map, so the orders of the other kinds survive the change.
    QMap<CatOrderKind, QStringList> next = state();
    next.insert(kind, ids);
    setState(std::move(next));
    const QJsonArray array = QJsonArray::fromStringList(ids);
    m_prefs.setString(categoryOrderKey(kind), QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

const NotifierProvider<CategoryOrderNotifier> categoryOrderProvider =
    NotifierProvider<CategoryOrderNotifier>([](Ref &ref) {
        return std::make_unique<CategoryOrderNotifier>(*ref.watch(preferencesStoreProvider));
    })
        .autoDispose()
        .named("categoryOrderProvider");

QList<Category> applyCategoryOrder(const QStringList &savedIds, const QList<Category> &categories)
{
    // Fewer than two categories have nothing to reorder, so the position table is not built for
    // them.
    if (savedIds.isEmpty() || categories.size() < 2)
        return categories;
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < savedIds.size(); ++i)
        position.insert(savedIds.at(i), i); // a repeated id keeps its last position
    QList<Category> sorted = categories;
    // A stable sort keeps the given order among categories the saved order does not name.
    std::stable_sort(sorted.begin(), sorted.end(), [&position](const Category &a, const Category &b) {
        // Two named categories compare by saved position, a named one goes before an unnamed one,
        // and two unnamed ones count as equal. With c, a saved, the list a, b, c, d becomes c, a,
        // b, d.
        const auto pa = position.constFind(a.categoryId());
        const auto pb = position.constFind(b.categoryId());
        if (pa != position.constEnd() && pb != position.constEnd())
            return *pa < *pb;
        return pa != position.constEnd() && pb == position.constEnd();
    });
    return sorted;
}

} // namespace zv
