/*
 * Moves the session between channels, by a step through the zap list or straight to a given
 * playable. Zaps funnel into zapTo, where one loop opens channels until the list's position, the
 * wanted index and m_playable agree. switchToPlayable opens its channel directly and only moves
 * the list's position to match.
 */
#include "features/player/player_session.h"

#include "state/recording_lines.h"

namespace zv {

namespace {

// Zap lists mix playlists: one stream id can stand for two channels.
bool sameChannel(const Playable &a, const Playable &b)
{
    // Both ids may be unset, and two unset ids count as equal. Stream 12 on playlist A and stream
    // 12 on playlist B differ.
    return a.contentId == b.contentId && a.playlistId == b.playlistId;
}

} // namespace

QCoro::Task<void> PlayerSession::zapTo(int index, bool keepUi)
{
    if (!m_zapContext)
        co_return;
    // A channel being recorded is never zapped away from.
    if (readRecordingForChannel(m_ref, m_playable.contentId.value_or(QString()), m_playable.title,
                                m_playable.playlistId))
        co_return;
    if (index < 0 || index >= m_zapContext->entries.size())
        co_return;
    // Stored before the m_zapping test, so the loop already running picks it up. If 5 and then 7
    // are asked for while 3 is opening, the loop goes on to 7 and 5 is never opened.
    m_zapTarget = index;
    if (m_zapping)
        co_return;
    m_zapping = true;
    const auto alive = m_life.check();
    try {
        while (alive && m_mounted && !m_exiting) {
            if (!m_zapContext)
                break;
            const int current = m_zapContext->index;
            if (current == m_zapTarget && current < m_zapContext->entries.size()
                && sameChannel(m_zapContext->entries.at(current), m_playable))
                break;
            m_zapContext = m_zapContext->at(m_zapTarget);
            m_playable = m_zapContext->entries.at(m_zapContext->index);
            rebuild();
            if (keepUi)
                m_page.keepControls();
            auto opening = openCurrent({});
            co_await opening;
        }
    } catch (...) {
        // The session may have gone during the wait, so members are touched only while alive. Left
        // set, m_zapping would make later zaps store a target and return.
        if (alive)
            m_zapping = false;
        throw;
    }
    if (alive)
        m_zapping = false;
}

QCoro::Task<void> PlayerSession::zapNext()
{
    // The last entry plus one fails zapTo's range check, so the list does not wrap.
    return zapTo((m_zapContext ? m_zapContext->index : 0) + 1);
}

QCoro::Task<void> PlayerSession::zapPrev()
{
    return zapTo((m_zapContext ? m_zapContext->index : 0) - 1);
}

void PlayerSession::replaceZapContext(LiveZapContext zap)
{
    m_zapContext = std::move(zap);
    m_zapTarget = 0;
    rebuild();
}

QCoro::Task<void> PlayerSession::switchToPlayable(Playable playable)
{
    if (!m_mounted)
        co_return;
    m_playable = std::move(playable);
    resetCatchup();
    m_maxPositionMs = 0;
    m_tooHighRes = isTooHighRes(m_playable);
    // Moves the list to this channel so that the next step starts from it; a channel outside the
    // list leaves the position alone.
    if (m_zapContext) {
        for (int i = 0; i < m_zapContext->entries.size(); ++i) {
            if (sameChannel(m_zapContext->entries.at(i), m_playable)) {
                m_zapContext = m_zapContext->at(i);
                break;
            }
        }
    }
    rebuild();
    m_page.keepControls();
    m_sawFirstFrame = false;
    m_playbackBegan = false;
    auto opening = openCurrent({});
    co_await opening;
}

} // namespace zv
