/*
 * Holds the closing logic shared by the shell's channel pop-ups, and opens a channel in the player
 * for them. A state closes once, and closedChanged wakes whoever awaits untilClosed().
 */
#include "features/shell/shell_popup_state.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "features/player/player_routes.h"
#include "state/content_actions/playable_builders.h"

#include <QCoroSignal>

namespace zv {

ShellPopupState::ShellPopupState(QString title, std::optional<LiveChannel> channel, QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_channel(std::move(channel))
{
}

void ShellPopupState::closeWith(const std::function<void()> &record)
{
    if (m_closed)
        return;
    // The choice is recorded before the signal, so a listener woken by it already reads the final
    // choice.
    record();
    m_closed = true;
    Q_EMIT closedChanged();
}

QCoro::Task<void> ShellPopupState::untilClosed()
{
    // The signal comes only once, so waiting for it after closing would never end.
    if (m_closed)
        co_return;
    auto waiting = qCoro(this, &ShellPopupState::closedChanged);
    co_await std::move(waiting);
}

QCoro::Task<void> openLiveInPlace(ProviderContainer &container, Clock &clock, std::function<QObject *()> context,
                                  LifeCheck alive, LiveChannel channel)
{
    auto building = buildLivePlayable(container, channel, {}, std::nullopt, clock);
    const std::optional<Playable> playable = co_await std::move(building);
    // Tested after the build and before context() is called, as the asker may have gone during the
    // wait.
    if (!playable || !alive)
        co_return;
    OpenPlayerOptions options;
    options.replaceExisting = true;
    const LivePlayerOpener open = container.read(livePlayerOpenerProvider);
    auto opening = open(context(), container, *playable, std::move(options));
    co_await std::move(opening);
}

} // namespace zv
