/*
 * Works out one channel's logo and hands its address to a child artwork controller for loading.
 * The setters, QML completion and the logo state's revision signal all lead to one refresh that
 * computes the result from scratch, so the order of the inputs does not matter.
 */
#include "widgets/channel_avatar_logo.h"

#include "state/channel_logo_state.h"

namespace zv {

ChannelAvatarLogo::ChannelAvatarLogo(QObject *parent) : QObject(parent), m_artwork(new ArtworkController(this))
{
    m_artwork->setDecodeWidth(kDecodeWidth);
    connect(ChannelLogoState::instance(), &ChannelLogoState::channelLogoRevisionChanged, this, &ChannelAvatarLogo::refresh);
}

void ChannelAvatarLogo::componentComplete()
{
    m_complete = true;
    refresh();
}

void ChannelAvatarLogo::setChannelName(const QString &name)
{
    if (m_channelName == name)
        return;
    m_channelName = name;
    Q_EMIT inputsChanged();
    refresh();
}

void ChannelAvatarLogo::setLogoUrl(const QString &url)
{
    if (m_logoUrl == url)
        return;
    m_logoUrl = url;
    Q_EMIT inputsChanged();
    refresh();
}

void ChannelAvatarLogo::setShowLogo(bool show)
{
    if (m_showLogo == show)
        return;
    m_showLogo = show;
    Q_EMIT inputsChanged();
    refresh();
}

void ChannelAvatarLogo::refresh()
{
    // While QML sets the properties one by one, half-set inputs must not request or load a logo.
    if (!m_complete)
        return;
    QString shown;
    bool lightPlate = false;
    if (m_showLogo) {
        const std::optional<ChannelLogo> known = canonicalLogoFor(m_channelName);
        if (!known)
            requestChannelLogo(m_channelName);
        // A known entry with a blank address falls back to the channel's own logo without a new
        // request, and without the light plate.
        if (known && !known->u.trimmed().isEmpty()) {
            shown = known->u.trimmed();
            lightPlate = known->d;
        } else {
            shown = m_logoUrl.trimmed();
        }
    }
    m_artwork->setUrl(shown);
    if (shown == m_shownUrl && lightPlate == m_lightPlate)
        return;
    m_shownUrl = shown;
    m_lightPlate = lightPlate;
    Q_EMIT logoChanged();
}

} // namespace zv
