#pragma once

#include "core/reactive/observable.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zv {

class ProviderContainer;

// Cross-device history as its callers see it, answered neutrally until it is built: nothing
// comes from other devices, removals stay on this one.

// Pushes new watch history to the account; paces itself unless forced.
class CrossDeviceHistory
{
public:
    virtual ~CrossDeviceHistory() = default;
    virtual void push(bool force);
};
extern const Provider<std::shared_ptr<CrossDeviceHistory>> crossDeviceHistoryPusherProvider;

// A viewing on another device of the account, as the service's history lists it.
struct RemoteHistoryRow
{
    QString contentType{};
    QString contentId;
    QString playlistId; // empty when the service sent none
    std::optional<QString> categoryId{};
    qint64 watchedAt = 0; // epoch seconds
    bool isAdult = false;
    QString title;
    std::optional<QString> imageUrl{};
    QString deviceName = QStringLiteral("Another device");
    std::optional<QString> seriesId{}; // none when blank
    qint64 positionSecs = 0;
    std::optional<qint64> durationSecs{};
    std::optional<QString> containerExt{};
    std::optional<QString> year{};
    std::optional<QString> episodeLabel{};

    bool operator==(const RemoteHistoryRow &) const = default;
};

// The account's history from the other devices; empty while the device is not linked or when
// the service fails.
extern const AsyncProvider<QList<RemoteHistoryRow>> crossDeviceHistoryProvider;

// One watch-history item to remove everywhere the account keeps it.
struct HistoryRemoval
{
    QString contentType;
    QString contentId;
    QString playlistId; // "" when the item has none
    // A series' rows go by their series: every episode watched of it.
    std::optional<QString> seriesId{};
    bool operator==(const HistoryRemoval &) const = default;
};

// Deletes the items from this profile's local history and answers how many rows went. The
// service is not there to tell the other devices, so the removal stays on this one. A failing
// delete fails the call. When any row went, historyRemovalRevisionProvider is raised.
QCoro::Task<int> removeHistoryRows(ProviderContainer &ref, QList<HistoryRemoval> removals);

// Raised by one after every removal of history rows. The series pages' next episode watches
// it: those entries are kept until invalidated, and the state layer cannot name them.
extern const SettableProvider<int> historyRemovalRevisionProvider;

} // namespace zv
