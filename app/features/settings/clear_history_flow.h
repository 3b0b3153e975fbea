#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "state/cross_device_history.h"

#include <QObject>
#include <QQmlEngine>

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

class Clock;
class ProviderContainer;

// Removals for the other devices' rows that match the flags and are not among `collected`
// (same type, playlist and content id); rows without a content id are left out.
QList<HistoryRemoval> otherRoomsHistoryRemovals(const QList<RemoteHistoryRow> &rows, bool live,
                                                const QList<HistoryRemoval> &collected, bool vod);

// How the watch history of the current profile is cleared everywhere the account keeps it.
struct HistoryClearing
{
    using Remove = std::function<QCoro::Task<int>(ProviderContainer &, QList<HistoryRemoval>)>;

    // Local rows are handed over in pages of this size: one call of a whole history would be
    // one huge publication.
    static constexpr int kPage = 2000;

    // The wait for the other devices' history. Null: systemClock().
    Clock *clock = nullptr;
    // Default: removeHistoryRows.
    Remove remove;
};

// How the settings page's clearing waits and hands its removals over; tests put their own.
extern const Provider<HistoryClearing> historyClearingProvider;

// The choice of the dialog: "live", "vod" or "both"; anything else does nothing and answers
// none. Answers none as well when `page` ends during the refresh of the other devices'
// history: then nothing is cleared. Otherwise the number of items cleared (local rows deleted
// plus the other devices' removals).
QCoro::Task<std::optional<int>> clearWatchHistory(ProviderContainer &ref, QString choice, LifeCheck page,
                                                  HistoryClearing options = {});

// The settings row's flow: the choice dialog over `context` (the settings page), whose clearing
// ends with that page.
void openClearHistory(QObject *context, ProviderContainer &container);

// "Cleared {n} item(s)" in the interface language.
QString historyClearedText(int count);

// The clearing as the settings page starts it: the page's life is this object's.
class ClearHistoryController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged FINAL)

public:
    explicit ClearHistoryController(QObject *parent = nullptr);
    ~ClearHistoryController() override;

    bool running() const { return m_running; }

    // The dialog's answer: "cancel", "live", "vod" or "both".
    Q_INVOKABLE void clear(const QString &choice);

Q_SIGNALS:
    void runningChanged();
    // "Cleared {n} item(s)", only while the page is there.
    void cleared(const QString &text);

private:
    bool m_running = false;
    LifeGuard m_life;
};

} // namespace zv
