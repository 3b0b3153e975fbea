/*
 * Derives all that the programme strip shows from its inputs, the clock and the highlighted index,
 * and turns keys into steps or actions. New inputs, a new clock, a focus change and a step all end
 * in rebuild, which recomputes the shown fields, emits changed and arms the timer that calls it
 * again. OK runs the action directly when just one fits and goes through chooseAction when both
 * do. Without focus or an open dialog the highlight follows nowIndex; otherwise it stays where the
 * viewer left it.
 */
#include "features/player/live_epg_strip.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "state/guide/guide_days.h"
#include "state/preference_switches.h"
#include "widgets/popup_choice.h"
#include "widgets/popup_stage.h"

#include <QUrl>
#include <QVariantMap>

#include <algorithm>

using namespace std::chrono;

namespace zv {

namespace {

const QUrl kStripDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/LiveEpgStripActionDialog.qml"));
// Often enough for the progress bar and for the day to turn over in the start labels.
constexpr qint64 kStripRefreshSeconds = 5;

QString stripText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

bool isStripNextKey(int key) { return key == Qt::Key_Right || key == Qt::Key_AudioForward; }
bool isStripPreviousKey(int key) { return key == Qt::Key_Left || key == Qt::Key_AudioRewind; }
// Select, Enter and the keypad's Enter.
bool isStripOkKey(int key) { return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter; }

QCoro::Task<QString> askStripActionInDialog(QObject *context, EpgStripActionAsk ask)
{
    // The dialog gets a raw pointer to this object, so the coroutine frame has to own it until the
    // popup has ended.
    auto choice = std::make_unique<PopupChoice>();
    QVariantMap properties{{QStringLiteral("title"), ask.title},
                           {QStringLiteral("content"), ask.label},
                           {QStringLiteral("shareShown"), ask.share},
                           {QStringLiteral("choice"), QVariant::fromValue<QObject *>(choice.get())}};
    auto asking = askPopup(context, kStripDialogUrl, withRootNavigator(std::move(properties)));
    const bool chose = co_await std::move(asking);
    co_return chose ? choice->value().toString() : QString();
}

} // namespace

const Provider<EpgStripActionAsker> epgStripActionAskerProvider =
    Provider<EpgStripActionAsker>([](Ref &) { return EpgStripActionAsker(&askStripActionInDialog); })
        .named("epgStripActionAskerProvider");

bool liveStreamRecordable(const Playable &item)
{
    if (item.kind != PlayKind::live)
        return false;
    // Lower case and without its query, "/Live.M3U8?id=7" becomes "/live.m3u8" and is turned down;
    // testing the raw text would let it through.
    QString url = item.url.toLower();
    if (const qsizetype query = url.indexOf(u'?'); query >= 0)
        url.truncate(query);
    return !url.endsWith(QLatin1String(".m3u8"));
}

LiveEpgStripState::LiveEpgStripState(QObject *parent) : QObject(parent) {}

LiveEpgStripState::~LiveEpgStripState() = default;

void LiveEpgStripState::setClock(Clock *clock)
{
    m_clock = clock;
    // The timer is bound to one clock, so a new clock needs a new timer. With none, "now" falls
    // back to the system time and armRefresh does nothing.
    m_refresh = clock ? std::make_unique<ClockTimer>(*clock) : nullptr;
    rebuild();
}

void LiveEpgStripState::stop()
{
    // The timer runs on the clock, so it goes first. Resetting the inputs then releases the
    // callbacks and what they capture. No rebuild follows, which leaves the shown texts as last
    // computed.
    m_refresh.reset();
    m_clock = nullptr;
    const QList<EpgProgramme> shown = m_inputs.programmes;
    m_inputs = {};
    m_inputs.programmes = shown;
}

void LiveEpgStripState::setInputs(LiveEpgStripInputs inputs)
{
    // Compared before the move below replaces the old list.
    const bool newList = inputs.programmes != m_inputs.programmes;
    m_inputs = std::move(inputs);
    // An open dialog keeps the highlight as the focus does.
    if (newList && !m_focused && !m_dialogOpen)
        m_highlighted = nowIndex();
    rebuild();
}

void LiveEpgStripState::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    rebuild();
}

qint64 LiveEpgStripState::nowSeconds() const
{
    const qint64 ms = m_clock ? m_clock->nowMs() : QDateTime::currentMSecsSinceEpoch();
    return ms / 1000;
}

QDateTime LiveEpgStripState::nowLocal() const
{
    const qint64 ms = m_clock ? m_clock->nowMs() : QDateTime::currentMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

int LiveEpgStripState::nowIndex() const
{
    const QList<EpgProgramme> &list = m_inputs.programmes;
    const qint64 now = nowSeconds();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (programmeOnAir(list.at(i), now))
            return int(i);
    }
    // In start order the first later start is the nearest one. With programmes at 10:00–11:00 and
    // 12:00–13:00, 10:30 gives 0 from the loop above, 11:30 gives 1 here, and 13:30 falls through
    // to 0.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).start() > now)
            return int(i);
    }
    return 0;
}

QString LiveEpgStripState::formatTime(qint64 epochSeconds)
{
    return formatClockTime(QDateTime::fromSecsSinceEpoch(epochSeconds).toLocalTime().time());
}

QString LiveEpgStripState::relative(qint64 epochSeconds) const
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(epochSeconds).toLocalTime();
    // Calendar days, so a 23- or 25-hour day still reads as tomorrow.
    const qint64 days = nowLocal().date().daysTo(at.date());
    const QString time = formatTime(epochSeconds);
    if (days < 1)
        return time;
    if (days == 1)
        return stripText("tomorrow") + u' ' + time;
    return englishDate(at.date(), QStringLiteral("ddd")) + u' ' + time;
}

void LiveEpgStripState::interact() const
{
    if (m_inputs.onInteract)
        m_inputs.onInteract();
}

void LiveEpgStripState::rebuild()
{
    const QList<EpgProgramme> &list = m_inputs.programmes;
    // The first list with entries places the highlight even if the strip already has the focus, a
    // case in which the code further down would leave it alone.
    if (!m_built && !list.isEmpty()) {
        m_built = true;
        m_highlighted = nowIndex();
    }
    // Cleared up front, so a branch that does not fill a field leaves it blank instead of stale.
    m_onAir = false;
    m_future = false;
    m_title.clear();
    m_timesText.clear();
    m_progressShown = false;
    m_progress = 0;
    m_secondLine.clear();
    m_secondLineAccent = false;

    if (list.isEmpty()) {
        m_highlighted = 0;
    } else {
        const qint64 now = nowSeconds();
        const int onNow = nowIndex();
        if (!m_focused && !m_dialogOpen)
            m_highlighted = onNow;
        // A focused strip keeps its index across a change of list, and a shorter list may have
        // left that index past the end.
        m_highlighted = std::clamp(m_highlighted, 0, int(list.size()) - 1);
        const EpgProgramme &p = list.at(m_highlighted);

        // nowIndex also names the next programme when none is on air, so the start is checked as
        // well.
        m_onAir = m_highlighted == onNow && p.start() <= now;
        m_future = p.start() > now;
        const bool recordable = m_inputs.recordAllowed && p.stop() > now;
        const bool remindable = bool(m_inputs.onRemind);

        m_title = p.title();
        m_timesText = formatTime(p.start()) + QStringLiteral(" \u2013 ") + formatTime(p.stop());
        const qint64 length = p.stop() - p.start();
        // The length test guards the division below. For 20:00–21:00 at 20:15 the progress is 900
        // / 3600 = 0.25.
        if (m_onAir && length > 0) {
            m_progressShown = true;
            m_progress = std::clamp(double(now - p.start()) / double(length), 0.0, 1.0);
        }

        if (m_future) {
            m_secondLine = relative(p.start());
            const char *hint = nullptr;
            if (recordable && remindable)
                hint = m_inputs.onShare ? "ok_record_remind_share" : "ok_record_remind";
            else if (recordable)
                hint = "press_ok_record";
            else if (remindable)
                hint = "press_ok_remind";
            // The hint says what OK would do, so it appears only while the strip has the focus.
            if (m_focused && hint) {
                m_secondLine += QStringLiteral("  \u00b7  ") + stripText(hint);
                m_secondLineAccent = true;
            }
        } else if (onNow + 1 < list.size() && list.at(onNow + 1).stop() > now) {
            // Once every programme has ended there is nothing up next.
            m_secondLine = stripText("next_up") + QStringLiteral(": ") + list.at(onNow + 1).title();
        }
    }
    Q_EMIT changed();
    armRefresh();
}

// The next rebuild: at the next start or stop of the list, or sooner for the progress bar.
void LiveEpgStripState::armRefresh()
{
    if (!m_refresh)
        return;
    if (m_inputs.programmes.isEmpty()) {
        m_refresh->cancel();
        return;
    }
    const qint64 nowMs = m_clock->nowMs();
    const qint64 now = nowMs / 1000;
    // Only starts and stops after now can lower this, so the target is always a later second. At
    // 100,400 ms now is 100 and next is 105; a stop at 103 lowers it to 103, and the delay is
    // 103,000 - 100,400 = 2,600 ms.
    qint64 next = now + kStripRefreshSeconds;
    for (const EpgProgramme &p : m_inputs.programmes) {
        if (p.start() > now)
            next = std::min(next, p.start());
        if (p.stop() > now)
            next = std::min(next, p.stop());
    }
    const qint64 delayMs = std::max<qint64>(1, next * 1000 - nowMs);
    m_refresh->start(milliseconds(delayMs), [this] { rebuild(); });
}

bool LiveEpgStripState::onKey(int key, bool autoRepeat)
{
    const bool next = isStripNextKey(key);
    const bool previous = isStripPreviousKey(key);
    const bool ok = isStripOkKey(key);
    if (!next && !previous && !ok)
        return false;
    // Reported before the checks below, so a press that is then passed on still counts as
    // activity.
    interact();
    const QList<EpgProgramme> &list = m_inputs.programmes;
    if (list.isEmpty())
        return false;
    if (next) {
        if (m_highlighted >= list.size() - 1)
            return false;
        // The step holds because the strip has the focus; without it, and with no dialog open,
        // rebuild would put the highlight back on nowIndex.
        ++m_highlighted;
        rebuild();
        return true;
    }
    if (previous) {
        if (m_highlighted <= 0)
            return false;
        --m_highlighted;
        rebuild();
        return true;
    }
    // A held OK would book or ask again with every repeat.
    if (autoRepeat || m_dialogOpen)
        return true;
    // A copy, so the programme stays valid if an action replaces the list while it runs.
    const EpgProgramme p = list.at(std::clamp(m_highlighted, 0, int(list.size()) - 1));
    const qint64 now = nowSeconds();
    // Recording is possible until the stop, a reminder only before the start. For 20:00–21:00 with
    // both offered, 19:45 opens the dialog, 20:15 records at once and 21:00 does nothing.
    const bool canRecord = m_inputs.recordAllowed && m_inputs.onRecord && p.stop() > now;
    const bool canRemind = m_inputs.onRemind && p.start() > now;
    if (canRecord && canRemind)
        detail::detachTask(chooseAction(p), "programme strip actions");
    else if (canRecord)
        m_inputs.onRecord(p);
    else if (canRemind)
        m_inputs.onRemind(p);
    // OK is used up even when no action fits, as with a programme that has ended.
    return true;
}

QCoro::Task<void> LiveEpgStripState::chooseAction(EpgProgramme programme)
{
    interact();
    if (!m_inputs.ask || m_dialogOpen)
        co_return;
    // The actions of the channel the dialog was opened for, whatever comes on screen meanwhile;
    // the asker too is held here for as long as its dialog runs.
    const auto askAction = m_inputs.ask;
    const auto onRecord = m_inputs.onRecord;
    const auto onRemind = m_inputs.onRemind;
    const auto onShare = m_inputs.onShare;
    // The strip may be destroyed while the dialog is open. After the wait no member is touched
    // until this check has passed; the copies above live in the coroutine frame.
    const LifeCheck alive = m_life.check();
    m_dialogOpen = true;
    QString answer;
    try {
        EpgStripActionAsk ask{programme.title(), relative(programme.start()), bool(onShare)};
        auto asking = askAction(std::move(ask));
        answer = co_await std::move(asking);
    } catch (...) {
        // A dialog that fails counts as cancelled. Letting the exception out would leave
        // m_dialogOpen set, and OK would then do nothing from there on.
        answer.clear();
    }
    if (!alive)
        co_return;
    // Nothing is rebuilt here: if the focus has gone meanwhile, the highlight returns to nowIndex
    // at the next rebuild.
    m_dialogOpen = false;
    if (answer == QLatin1String("record") && onRecord)
        onRecord(programme);
    else if (answer == QLatin1String("remind") && onRemind)
        onRemind(programme);
    else if (answer == QLatin1String("share") && onShare)
        onShare();
}

} // namespace zv
