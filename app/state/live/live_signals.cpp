/*
 * Holds the starting values of the state shared around the Live tab's preview, and the small tests
 * its users need. Nothing is kept here outside the providers: pulse() writes through the container
 * it is given, and the other functions depend only on their arguments.
 */
#include "state/live/live_signals.h"

#include "player/playable.h"

#include "core/reactive/provider_container.h"

#include <QSet>
#include <QUrl>

namespace zv {

const SettableProvider<bool> liveTabActiveProvider = SettableProvider<bool>(false).named("liveTabActiveProvider");
const SettableProvider<bool> livePreviewMutedProvider = SettableProvider<bool>(false).named("livePreviewMutedProvider");
const SettableProvider<int> stopLivePreviewPulseProvider = SettableProvider<int>(0).named("stopLivePreviewPulseProvider");
const SettableProvider<int> restoreLivePreviewPulseProvider = SettableProvider<int>(0).named("restoreLivePreviewPulseProvider");
const SettableProvider<int> liveRestoreChannelFocusProvider = SettableProvider<int>(0).named("liveRestoreChannelFocusProvider");
const SettableProvider<int> liveRestoreCategoryFocusProvider =
    SettableProvider<int>(0).named("liveRestoreCategoryFocusProvider");
const SettableProvider<std::function<bool()>> liveBackInterceptorProvider =
    SettableProvider<std::function<bool()>>(std::function<bool()>()).named("liveBackInterceptorProvider");
const SettableProvider<std::shared_ptr<LivePreviewHandoff>> livePreviewHandoffProvider =
    SettableProvider<std::shared_ptr<LivePreviewHandoff>>(std::shared_ptr<LivePreviewHandoff>()).named("livePreviewHandoffProvider");

// The new value comes from the current one, so two pulses in a row go 0, 1, 2 and each is a
// change.
void pulse(ProviderContainer &container, const SettableProvider<int> &counter)
{
    container.update(counter, [](int value) { return value + 1; });
}

bool isLoopbackStreamUrl(const std::optional<QString> &url)
{
    if (!url)
        return false;
    // Strict parsing rejects malformed text instead of repairing it, so it ends as false at the
    // next test.
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    return isLoopbackHost(parsed.host());
}

bool pcARecordingEnded(const std::optional<QList<ActiveRecording>> &before, const QList<ActiveRecording> &now)
{
    if (!before)
        return false;
    // Ids of {1, 2} before and {2, 3} now give true, as 1 is gone; {2} before gives false, since a
    // newly started recording does not count.
    QSet<qint64> running;
    running.reserve(now.size());
    for (const ActiveRecording &r : now)
        running.insert(r.id);
    for (const ActiveRecording &r : *before) {
        if (!running.contains(r.id))
            return true;
    }
    return false;
}

QCoro::Task<std::optional<QString>> LivePreviewHandoff::handOff()
{
    // Nothing is awaited, but co_return makes this a coroutine whose result callers can await.
    co_return std::nullopt;
}

} // namespace zv
