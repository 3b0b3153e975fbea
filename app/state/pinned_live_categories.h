#pragma once

#include "core/prefs/preferences_store.h"
#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace zv {

class SyncSignal;

// A live category of any playlist, listed ahead of the active playlist's own categories.
// Pins only arrive through cross-device sync; the Live tab shows and unpins them.
struct PinnedCategory
{
    QString pid;  // playlist id
    QString id;   // category id
    QString name;

    // None unless the value is an object with a non-empty "pid" and "id" (numbers are taken as
    // their digits); a missing "name" is the empty text.
    static std::optional<PinnedCategory> fromJson(const nlohmann::ordered_json &value);
    // {"pid", "id", "name"}, in this order.
    nlohmann::ordered_json toJson() const;

    bool operator==(const PinnedCategory &) const = default;
};

// The pins in pin order, kept as a JSON array under "pinned_live_categories" (absent when none).
class PinnedCategoriesNotifier : public Notifier<QList<PinnedCategory>>
{
public:
    static inline const QString key = QStringLiteral("pinned_live_categories");

    PinnedCategoriesNotifier(PreferencesStore &prefs, SyncSignal &sync);
    ~PinnedCategoriesNotifier() override;

    // The one holder that exists now, or null.
    static PinnedCategoriesNotifier *live();

    // Never fails: none, empty, unparsable or not an array is no pins; rejected elements are skipped.
    static QList<PinnedCategory> decode(const std::optional<QString> &text);
    // The empty text for no pins, else the JSON array.
    static QString encode(const QList<PinnedCategory> &pins);

    // Stores and marks a sync change only when a pin was removed.
    QCoro::Task<void> unpin(QString playlistId, QString categoryId);
    // Takes pins that sync already stored: no write, no sync mark.
    void adoptStoredPins(QList<PinnedCategory> pins);

private:
    PreferencesStore &m_prefs;
    SyncSignal &m_sync;
};

extern const NotifierProvider<PinnedCategoriesNotifier> pinnedLiveCategoriesProvider;

// Stores the account's pins from a sync pass and hands them to the live holder. True when the
// stored pins changed (another order counts); false when they did not or on any failure.
QCoro::Task<bool> applyRemotePinnedCategories(QList<PinnedCategory> pins, PreferencesStore &prefs = PreferencesStore::instance());

// Selection ids of pins in the Live tab's category rail: "pin:" + playlist id + ":" + category
// id. A category id may hold colons, a playlist id may not.
QString pinSelId(const QString &playlistId, const QString &categoryId);
bool isPinnedSel(const std::optional<QString> &selectionId);
// The empty text when the id has fewer than three parts.
QString pinPlaylistOf(const QString &selectionId);
QString pinCategoryOf(const QString &selectionId);

} // namespace zv
