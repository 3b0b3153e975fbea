/*
 * Keeps a colour and an icon in step with the style providers of one playlist id. A changed id
 * binds rebuild() again, so that the watches move to the new id's providers; before a container is
 * attached, only the id is kept.
 */
#include "widgets/playlist_mark.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "state/playlist_style.h"

namespace zv {

PlaylistMarkState::PlaylistMarkState(QObject *parent) : ContainerBoundController(parent) {}

PlaylistMarkState::~PlaylistMarkState() = default;

void PlaylistMarkState::setPlaylistId(const QString &playlistId)
{
    if (m_playlistId == playlistId)
        return;
    const bool wasShown = shown();
    m_playlistId = playlistId;
    Q_EMIT playlistIdChanged();
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
    else if (wasShown != shown())
        Q_EMIT styleChanged();
}

void PlaylistMarkState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void PlaylistMarkState::rebuild()
{
    const QString id = m_playlistId.trimmed();
    QColor color;
    QString icon;
    // A blank id watches nothing: the mark draws nothing.
    if (!id.isEmpty()) {
        const int index = m_ref->watch(playlistColourIndexProvider(id));
        // The remainder keeps any index inside the palette: with eight colours, index 9 would give
        // the colour at 1.
        color = QColor::fromRgba(playlistPalette.at(std::size_t(index) % playlistPalette.size()));
        icon = m_ref->watch(playlistIconProvider(id)).value_or(QString());
    }
    m_color = color;
    m_icon = icon;
    // Sent on each rebuild without comparing, which also covers a change of shown().
    Q_EMIT styleChanged();
}

} // namespace zv
