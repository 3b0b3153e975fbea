/*
 * Drives the loading screen from three timers created on attachment: one polls the player, one
 * turns the trivia line and one brings up the slow-start panel. The poll copies the getters'
 * answers into m_lastPercent and m_lastUltraHd, and the status text reads those copies, so it
 * changes together with progressChanged. Retry and back are only passed on as signals.
 */
#include "features/player/preroll_overlay_state.h"

#include "core/async/clock_timer.h"
#include "core/reactive/provider_container.h"
#include "features/player/player_log.h"
#include "player/player_services.h"

#include <QRandomGenerator>

#include <chrono>

namespace zv {

PrerollOverlayState::PrerollOverlayState(QObject *parent)
    : ContainerBoundController(parent)
    , m_percent([] { return 0; })
    , m_ultraHd([] { return false; })
    , m_tip(QRandomGenerator::global()->bounded(int(prerollTrivia().size())))
{
}

PrerollOverlayState::~PrerollOverlayState() = default;

void PrerollOverlayState::setSources(std::function<int()> percent, std::function<bool()> ultraHd)
{
    // An empty function would throw when poll() calls it, so it is replaced by one that answers
    // with the default.
    m_percent = percent ? std::move(percent) : [] { return 0; };
    m_ultraHd = ultraHd ? std::move(ultraHd) : [] { return false; };
}

void PrerollOverlayState::setIsCatchup(bool catchup)
{
    if (m_isCatchup == catchup)
        return;
    m_isCatchup = catchup;
    Q_EMIT headingKeyChanged();
}

void PrerollOverlayState::setIsEpisode(bool episode)
{
    if (m_isEpisode == episode)
        return;
    m_isEpisode = episode;
    Q_EMIT headingKeyChanged();
}

QString PrerollOverlayState::headingKey() const
{
    // Catch-up wins when both flags are set.
    if (m_isCatchup)
        return QStringLiteral("preroll_title_catchup");
    if (m_isEpisode)
        return QStringLiteral("preroll_title_show");
    return QStringLiteral("preroll_title");
}

void PrerollOverlayState::setTip(int tip)
{
    const int count = int(prerollTrivia().size());
    // The remainder of a negative number is negative in C++, hence the added count. With 40
    // sentences, 40 becomes 0 and -1 becomes 39, so m_tip stays a valid index for tipText().
    const int wrapped = ((tip % count) + count) % count;
    if (m_tip == wrapped)
        return;
    m_tip = wrapped;
    Q_EMIT tipChanged();
}

QString PrerollOverlayState::tipText() const
{
    return prerollTrivia().at(m_tip);
}

QString PrerollOverlayState::statusText() const
{
    // Nearly complete loading outranks the ultra HD text: 99 with ultra HD set still reads as
    // starting.
    if (m_lastPercent >= 99)
        return QStringLiteral("Starting the video…");
    if (m_lastUltraHd)
        return QStringLiteral("Optimising video playback…");
    return QStringLiteral("Loading the video…");
}

void PrerollOverlayState::onAttached(ProviderContainer &container)
{
    Clock *clock = container.read(playerClockProvider);
    m_pollTimer = std::make_unique<ClockTimer>(*clock);
    m_tipTimer = std::make_unique<ClockTimer>(*clock);
    m_slowTimer = std::make_unique<ClockTimer>(*clock);
    m_pollTimer->startPeriodic(std::chrono::milliseconds(kPollMs), [this] { poll(); });
    m_tipTimer->startPeriodic(std::chrono::milliseconds(kTipMs), [this] { setTip(m_tip + 1); });
    armSlowPrompt(kSlowFirstMs);
}

void PrerollOverlayState::poll()
{
    const int percent = m_percent();
    const bool ultraHd = m_ultraHd();
    // A change of the ultra HD flag alone is announced but leaves the slow-start wait running. A
    // fall from 40 to 30 is stored too, so a later 31 counts as progress.
    if (percent == m_lastPercent && ultraHd == m_lastUltraHd)
        return;
    // Only progress earns the viewer another full wait; a value that falls back does not.
    if (percent > m_lastPercent) {
        armSlowPrompt(kSlowFirstMs);
        setSlowShown(false);
    }
    m_lastPercent = percent;
    m_lastUltraHd = ultraHd;
    Q_EMIT progressChanged();
}

void PrerollOverlayState::armSlowPrompt(int ms)
{
    // Before attachment there is no timer, so wait() then only hides the panel.
    if (!m_slowTimer)
        return;
    m_slowTimer->start(std::chrono::milliseconds(ms), [this] {
        qCDebug(lcPlayer) << "PREROLL slow start panel shown";
        setSlowShown(true);
    });
}

void PrerollOverlayState::setSlowShown(bool shown)
{
    if (m_slowShown == shown)
        return;
    m_slowShown = shown;
    Q_EMIT slowShownChanged();
}

void PrerollOverlayState::wait()
{
    setSlowShown(false);
    armSlowPrompt(kSlowAfterWaitMs);
}

void PrerollOverlayState::retry()
{
    Q_EMIT retryRequested();
}

void PrerollOverlayState::back()
{
    Q_EMIT backRequested();
}

} // namespace zv
