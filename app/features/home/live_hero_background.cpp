/*
 * Finds the live channel a previewing slide stands for, resolves its stream URL and passes the
 * mute flag to the player engine. rebuild takes the channel from liveHeroPreviewProvider when the
 * keys match, and starts resolve for each new stream. resolve later fills in the URL together with
 * the stream id it belongs to. showsPreview compares that id with the current channel, so a URL
 * left from another stream does not count.
 */
#include "features/home/live_hero_background.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/home/live_hero_state.h"
#include "player/player_engine.h"
#include "state/content_actions/playable_builders.h"
#include "state/home/home_hero_preview.h"

namespace zv {

LiveHeroBackgroundState::LiveHeroBackgroundState(QObject *parent) : ContainerBoundController(parent) {}

LiveHeroBackgroundState::~LiveHeroBackgroundState() = default;

void LiveHeroBackgroundState::setPreviewKey(const QString &key)
{
    if (key == m_previewKey)
        return;
    m_previewKey = key;
    Q_EMIT previewKeyChanged();
    // Before attachment there is nothing to bind; onAttached then makes the first build with the
    // key stored here.
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void LiveHeroBackgroundState::setEngine(PlayerEngine *engine)
{
    if (engine == m_engine)
        return;
    m_engine = engine;
    Q_EMIT engineChanged();
    // rebuild sends the volume only when the mute flag changes, so a newly given engine must get
    // the current setting here.
    applyVolume();
}

bool LiveHeroBackgroundState::showsPreview() const
{
    // An empty URL means the address is still awaited or could not be built; either way the
    // placeholder stays.
    return m_channel && !m_url.isEmpty() && m_resolvedFor == m_channel->streamId() && !m_suspended;
}

QVariantMap LiveHeroBackgroundState::headers() const
{
    QVariantMap out;
    if (m_channel) {
        for (auto it = m_channel->streamHeaders().cbegin(); it != m_channel->streamHeaders().cend(); ++it)
            out.insert(it.key(), it.value());
    }
    return out;
}

void LiveHeroBackgroundState::tap()
{
    if (!m_container)
        return;
    const std::optional<LiveHeroPreview> preview = m_container->read(liveHeroPreviewProvider);
    // The keys are compared again because the provider may by now hold another slide's preview,
    // whose Watch this tap must not trigger.
    if (preview && preview->key == m_previewKey && preview->watch)
        preview->watch();
}

void LiveHeroBackgroundState::onAttached(ProviderContainer &container)
{
    m_container = &container;
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void LiveHeroBackgroundState::rebuild()
{
    const std::optional<LiveHeroPreview> preview = m_ref->watch(liveHeroPreviewProvider);
    m_suspended = m_ref->watch(liveHeroSuspendedProvider);
    const bool muted = m_ref->watch(homeHeroMutedProvider);
    const bool muteChanged = muted != m_muted;
    m_muted = muted;

    std::optional<LiveChannel> channel;
    if (preview && preview->key == m_previewKey)
        channel = preview->channel;
    const QString before = m_channel ? m_channel->streamId() : QString();
    const bool had = m_channel.has_value();
    m_channel = channel;
    if (channel && (!had || before != channel->streamId())) {
        // A new stream: the old URL is not this channel's.
        m_url.clear();
        m_resolvedFor.reset();
        // Set before resolve starts, as is m_channel: a QCoro task runs at once up to its first
        // suspension, and resolve checks both members before it stores its answer.
        m_resolving = channel->streamId();
        detail::detachTask(resolve(*channel), "hero preview address");
    }
    if (muteChanged)
        applyVolume();
    Q_EMIT changed();
}

QCoro::Task<void> LiveHeroBackgroundState::resolve(LiveChannel channel)
{
    const LifeCheck alive = m_life.check();
    QPointer<ProviderContainer> container = m_container;
    if (!container)
        co_return;
    std::optional<Playable> playable;
    try {
        auto building = buildLivePlayable(*container, channel);
        playable = co_await std::move(building);
    } catch (...) {
    }
    // A late answer for an earlier channel, or for a view that went, is dropped.
    if (!alive || !m_channel || m_channel->streamId() != channel.streamId() || m_resolving != channel.streamId())
        co_return;
    // A failed build stores an empty URL but still marks the stream as resolved. It is not tried
    // again until the channel goes or changes.
    m_url = playable ? playable->url : QString();
    m_resolvedFor = channel.streamId();
    Q_EMIT changed();
}

void LiveHeroBackgroundState::applyVolume()
{
    if (!m_engine)
        return;
    try {
        auto setting = m_engine->setVolume(m_muted ? 0 : 100);
        Q_UNUSED(setting)
    } catch (...) {
    }
}

} // namespace zv
