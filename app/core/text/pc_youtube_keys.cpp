/*
 * Turns key presses into seeks and play or pause on the object set as controller. keyPressed gets
 * the action from pcYoutubeKeyAction, starts the matching coroutine and returns without waiting
 * for the player. Because a coroutine can outlive that call, seek checks both this object and the
 * controller again before it goes on.
 */
#include "core/text/pc_youtube_keys.h"

#include <QLoggingCategory>

#include <algorithm>

namespace zv {

Q_LOGGING_CATEGORY(lcYoutubeKeys, "zv.youtube.keys")

PcYoutubeKeysState::PcYoutubeKeysState(QObject *parent) : QObject(parent) {}

void PcYoutubeKeysState::setController(QObject *controller)
{
    if (m_controller == controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

void PcYoutubeKeysState::setEnterToggles(bool on)
{
    if (m_enterToggles == on)
        return;
    m_enterToggles = on;
    Q_EMIT enterTogglesChanged();
}

void PcYoutubeKeysState::setArrowsSeek(bool on)
{
    if (m_arrowsSeek == on)
        return;
    m_arrowsSeek = on;
    Q_EMIT arrowsSeekChanged();
}

// Null without a controller, after the controller was destroyed, and for an object that is not a
// YoutubeKeyPlayer.
YoutubeKeyPlayer *PcYoutubeKeysState::player() const
{
    return dynamic_cast<YoutubeKeyPlayer *>(m_controller.data());
}

bool PcYoutubeKeysState::keyPressed(int key, bool isAutoRepeat)
{
    const std::optional<PcYoutubeKey> action = pcYoutubeKeyAction(key, m_enterToggles, m_arrowsSeek);
    if (!action)
        return false;
    switch (*action) {
    case PcYoutubeKey::forward: {
        // The task is not awaited: a QCoro task starts at once and runs on after its handle is
        // gone.
        auto seeking = seek(kSeekStep);
        Q_UNUSED(seeking);
        break;
    }
    case PcYoutubeKey::back: {
        auto seeking = seek(-kSeekStep);
        Q_UNUSED(seeking);
        break;
    }
    case PcYoutubeKey::playPause:
        // A held key would otherwise flip between play and pause. The repeat still counts as
        // handled.
        if (!isAutoRepeat) {
            auto toggling = toggle();
            Q_UNUSED(toggling);
        }
        break;
    }
    return true;
}

QCoro::Task<void> PcYoutubeKeysState::seek(std::chrono::milliseconds delta)
{
    const LifeCheck alive = m_life.check();
    // A copy, so it follows the controller the seek began with even if m_controller is changed
    // during the wait.
    const QPointer<QObject> owner = m_controller;
    YoutubeKeyPlayer *target = player();
    if (!target)
        co_return;
    try {
        auto reading = target->currentTime();
        const double now = co_await std::move(reading);
        // target is a raw pointer, so it may be used after the wait only while its owner still
        // exists.
        if (!alive || !owner)
            co_return;
        // At 4 s a step back gives 4 - 10 = -6, which becomes 0. No upper limit is applied here.
        auto seeking = target->seekTo(std::max(0.0, now + double(delta.count()) / 1000.0));
        co_await std::move(seeking);
    } catch (...) {
        qCDebug(lcYoutubeKeys) << "seek failed";
    }
}

QCoro::Task<void> PcYoutubeKeysState::toggle()
{
    YoutubeKeyPlayer *target = player();
    if (!target)
        co_return;
    try {
        // The choice is made once, before the wait, and no member is read after it, so no life
        // check is needed.
        if (target->isRunning()) {
            auto pausing = target->pauseVideo();
            co_await std::move(pausing);
        } else {
            auto playing = target->playVideo();
            co_await std::move(playing);
        }
    } catch (...) {
        qCDebug(lcYoutubeKeys) << "play or pause failed";
    }
}

} // namespace zv
