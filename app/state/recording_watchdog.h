#pragma once

#include "core/reactive/provider_keeper.h"
#include "core/reactive/provider.h"
#include "state/recording_lines.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace zv {

class ViewRef;

// The record-nows a stop order ends: all of them when it names no line; otherwise, in list
// order, those on a named line and those whose line is not known (an order may be for them).
// `lineKeys`: the provider line key of each record-now's playlist by id; none or absent when
// it has no known playlist or the playlist no line.
QList<ActiveRecording> recordingsOrderedToStop(const QList<ActiveRecording> &recordNows, const QStringList &orderedLines,
                                               const QHash<qint64, std::optional<QString>> &lineKeys);

inline constexpr std::chrono::seconds kRecordingWatchEvery{5};
// A record-now whose files have not grown for this long is over.
inline constexpr std::chrono::seconds kRecordingStalledAfter{45};

// While record-nows run, checks them every 5 s on the recording clock: ends those another
// device ordered stopped through the maker's service, drops those without a file, and ends
// those whose files stopped growing 45 s ago (a capture this process did not begin is only
// taken off the list, so a booking keeps its own reconnects). Idle, with no timer, while
// nothing records. Ticks may overlap; every step is safe to repeat. UI thread only.
extern const Provider<std::monostate> recordingWatchdogProvider;
// How many ticks the watchdog has finished in this container, for diagnosis and for waits on it.
extern const SettableProvider<int> recordingWatchdogTicksProvider;

// Keeps the watchdog watched; the root view holds one for the whole run.
class RecordingWatchdogWatch : public zv::ProviderKeeper
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RecordingWatchdogWatch(QObject *parent = nullptr);
};

} // namespace zv
