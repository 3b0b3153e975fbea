/*
 * Follows one controller's value and keeps two copies: the last value received, used for
 * comparison, and the last one built, which the properties show. Setting a controller before
 * completion only stores it; componentComplete makes the first subscription. From then on each
 * received value updates the first copy, and the second only when the builder is active and the
 * rebuild rule holds.
 */
#include "player/web/youtube_value_builder.h"

namespace zv {

YoutubeValueBuilder::YoutubeValueBuilder(QObject *parent) : QObject(parent) {}

YoutubeValueBuilder::~YoutubeValueBuilder()
{
    // Cut here because the base destructor would do it only after the members that received uses
    // are gone.
    QObject::disconnect(m_connection);
}

void YoutubeValueBuilder::setController(YoutubePlayerController *controller)
{
    if (m_controller == controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
    // Builds only if no controller was ever followed, as when the component completed without one.
    if (m_complete)
        subscribe(!m_everSubscribed);
}

void YoutubeValueBuilder::setRebuildWhen(RebuildWhen when)
{
    if (m_rebuildWhen == when)
        return;
    m_rebuildWhen = when;
    Q_EMIT rebuildWhenChanged();
}

void YoutubeValueBuilder::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

bool YoutubeValueBuilder::notStarted() const
{
    return m_built.playerState == PlayerState::unknown || m_built.playerState == PlayerState::unStarted;
}

bool YoutubeValueBuilder::shouldRebuild(RebuildWhen when, const YoutubePlayerValue &previous, const YoutubePlayerValue &next)
{
    switch (when) {
    case RebuildWhen::PlayerStateChanged:
        return previous.playerState != next.playerState;
    case RebuildWhen::ErrorChanged:
        return previous.error != next.error;
    case RebuildWhen::Always:
        return true;
    }
    return true;
}

void YoutubeValueBuilder::componentComplete()
{
    m_complete = true;
    subscribe(true);
}

void YoutubeValueBuilder::subscribe(bool build)
{
    QObject::disconnect(m_connection);
    m_subscribed = m_controller;
    if (!m_subscribed)
        return;
    m_everSubscribed = true;
    m_previous = m_subscribed->value();
    if (build) {
        m_built = m_previous;
        ++m_rebuilds;
        Q_EMIT valueChanged();
    }
    m_connection = connect(m_subscribed.data(), &YoutubePlayerController::valueChanged, this,
                           [this](const YoutubePlayerValue &value) { received(value); });
}

void YoutubeValueBuilder::received(const YoutubePlayerValue &value)
{
    // Decided before m_previous is overwritten; afterwards the value would be compared with itself
    // and a state or error change would go unseen.
    const bool rebuild = m_active && shouldRebuild(m_rebuildWhen, m_previous, value);
    m_previous = value;
    if (!rebuild)
        return;
    m_built = value;
    ++m_rebuilds;
    Q_EMIT valueChanged();
}

} // namespace zv
