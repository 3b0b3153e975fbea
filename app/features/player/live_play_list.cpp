/*
 * Starts live playback from a channel list: it builds playable entries for the channels around the
 * tapped one and hands them to the player opener as the zap list. liveZapWindow picks the index
 * range, and playLiveList walks it one awaited build at a time, checking before each build that
 * the calling view and the container still exist. The line check starts before the builds and
 * travels to the player with the open options.
 */
#include "features/player/player_routes.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "state/content_actions/playable_builders.h"
#include "features/sync/sync_routes.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>

#include <algorithm>
#include <chrono>
#include <memory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcLivePlayList, "zv.live.playlist")

using namespace std::chrono_literals;
constexpr auto kPlayListSnackTime = 2s;

// The calling view is still there (an item only while it is in a window) and so is the state.
bool playListCallerMounted(const QPointer<QObject> &context, bool wasItem, const QPointer<ProviderContainer> &ref)
{
    // The null tests come first because isDisposed() may only be called on a container that still
    // exists.
    if (!context || !ref || ref->isDisposed())
        return false;
    if (!wasItem)
        return true;
    const auto *item = qobject_cast<QQuickItem *>(context.data());
    return item && item->window();
}

} // namespace

const Provider<LivePlayerOpener> livePlayerOpenerProvider =
    Provider<LivePlayerOpener>([](Ref &) -> LivePlayerOpener { return openPlayer; }).named("livePlayerOpenerProvider");

const Provider<LivePlayerResult> livePlayerResultProvider =
    Provider<LivePlayerResult>([](Ref &) -> LivePlayerResult { return lastPlayerResult; }).named("livePlayerResultProvider");

// Half-open range of list indexes. Near an end the range is cut, not shifted: index 0 in a long
// list gives 0 up to liveZapReach + 1.
LiveZapWindow liveZapWindow(int size, int index)
{
    if (size <= 0)
        return {};
    if (size <= liveZapWholeLimit)
        return {0, size};
    return {std::clamp(index - liveZapReach, 0, size), std::clamp(index + liveZapReach + 1, 0, size)};
}

QCoro::Task<void> playLiveList(QObject *context, ProviderContainer &ref, QList<LiveChannel> channels, int index,
                               PlayLiveListOptions options)
{
    if (index < 0 || index >= channels.size())
        co_return;
    const QPointer<QObject> caller(context);
    const bool callerIsItem = qobject_cast<QQuickItem *>(context) != nullptr;
    const QPointer<ProviderContainer> state(&ref);

    const LiveZapWindow window = liveZapWindow(int(channels.size()), index);
    const LiveChannel tapped = channels.at(index);
    // The line question runs while the playables are built.
    PendingLineCheck lineCheck = startLineCheck(ref, tapped.playlistId().value_or(QString()));
    auto logins = std::make_shared<LiveLoginCache>();

    QList<Playable> entries;
    int tappedEntry = -1;
    for (int i = window.first; i < window.end; ++i) {
        // Each awaited build can outlast the view, so this is asked again before ref is used for
        // the next one.
        if (!playListCallerMounted(caller, callerIsItem, state))
            co_return;
        auto building = buildLivePlayable(ref, channels.at(i), logins);
        std::optional<Playable> playable = co_await std::move(building);
        if (!playable)
            continue;
        // Skipped channels shift positions. With a window of 10 to 15, index 12 and channel 11 not
        // built, channel 10 becomes entry 0 and the tapped one entry 1.
        if (i == index)
            tappedEntry = int(entries.size());
        entries.append(std::move(*playable));
    }
    // The check in the loop runs before a build, so the last build needs this one.
    if (!playListCallerMounted(caller, callerIsItem, state))
        co_return;
    qCInfo(lcLivePlayList) << "zap window" << window.first << "to" << window.end << "of" << channels.size() << "built"
                           << entries.size();
    // Neighbours may have been built, but without the tapped channel no player opens.
    if (tappedEntry < 0) {
        const QString text = AppStrings::translate(LocaleController::instance().language(), unableToPlayKey);
        ref.read(playerSnackProvider)(context, text, kPlayListSnackTime);
        co_return;
    }

    OpenPlayerOptions open;
    open.zap = LiveZapContext{entries, tappedEntry, options.sourceLabel.isEmpty() ? std::nullopt : std::optional(options.sourceLabel),
                              options.sourceKey};
    open.openGuide = false;
    open.lineCheck = std::move(lineCheck);
    open.handoff = std::move(options.handoff);
    open.handBack = options.handBack;
    const LivePlayerOpener opener = ref.read(livePlayerOpenerProvider);
    auto playing = opener(context, ref, entries.at(tappedEntry), std::move(open));
    co_await std::move(playing);
}

} // namespace zv
