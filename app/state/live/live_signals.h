#pragma once

#include "core/reactive/provider.h"
#include "state/recording_lines.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class ProviderContainer;

// The small shared values by which the Live tab, its preview, the main scaffold and the player
// coordinate. All live in memory for the run. The counters are pulses: a writer adds one and
// listeners react to the change, never to the value.

// True while the Live tab is shown, in the foreground and uncovered; the preview runs only then.
extern const SettableProvider<bool> liveTabActiveProvider;
// The preview's volume is 0 while this is true.
extern const SettableProvider<bool> livePreviewMutedProvider;
// The scaffold's reminder pop-up asks the Live tab to stop its preview, and to bring it back
// when the recording it started for did not start.
extern const SettableProvider<int> stopLivePreviewPulseProvider;
extern const SettableProvider<int> restoreLivePreviewPulseProvider;
// Focus goes back to the selected channel row / the selected rail entry.
extern const SettableProvider<int> liveRestoreChannelFocusProvider;
extern const SettableProvider<int> liveRestoreCategoryFocusProvider;
// The Live tab's own Back handling; true when it used the press. Empty: none installed.
extern const SettableProvider<std::function<bool()>> liveBackInterceptorProvider;

// Adds one to a pulse counter.
void pulse(ProviderContainer &container, const SettableProvider<int> &counter);

// True for a URL whose host is exactly "127.0.0.1", "localhost" or "::1": a stream of the local
// recording relay. None or an unreadable URL gives false.
bool isLoopbackStreamUrl(const std::optional<QString> &url);

// True when a recording of the earlier list is missing (by id) from the current one: a
// recording ended, so a preview it paused may resume. No earlier list gives false.
bool pcARecordingEnded(const std::optional<QList<ActiveRecording>> &before, const QList<ActiveRecording> &now);

// A handle on a running preview player through which the full player could adopt it. Only the
// native-view engine of other platforms can hand a player over; every preview here plays on
// libmpv, so no preview ever can, and the full player opens the stream itself.
class LivePreviewHandoff
{
public:
    explicit LivePreviewHandoff(QString url) : m_url(std::move(url)) {}

    const QString &url() const { return m_url; }
    bool canHandOff() const { return false; }
    // The hand-off token; never one here.
    QCoro::Task<std::optional<QString>> handOff();

private:
    QString m_url;
};

// The handle of the preview that runs now, published by the preview player while it runs.
extern const SettableProvider<std::shared_ptr<LivePreviewHandoff>> livePreviewHandoffProvider;

} // namespace zv
