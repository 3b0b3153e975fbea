/*
 * Places a programme in time and runs the guide's short status message. programmeStateAt is a
 * plain comparison of seconds with no state. GuideStatusLine holds one text and one timer: say()
 * stores the text and starts the timer, the timer runs clear(), and both tell the owner through a
 * callback without arguments, so the owner has to read the text again itself.
 */
#include "features/guide/programme_actions.h"

#include "core/async/clock_timer.h"

namespace zv {

// Stand-in bodies until the actions are written.

const Provider<RecordConfirmer> recordConfirmerProvider =
    Provider<RecordConfirmer>([](Ref &) -> RecordConfirmer {
        return [](QObject *, QString, QString) -> QCoro::Task<bool> { co_return false; };
    }).named("recordConfirmerProvider");

// Both arguments count in seconds. The start belongs to the programme and the stop does not, so of
// two back-to-back programmes just one is on air: with start 1000 and stop 4600, 1000 and 4599 are
// on air and 999 is upcoming.
ProgrammeState programmeStateAt(const EpgProgramme &programme, qint64 nowSeconds)
{
    if (programme.start() <= nowSeconds && nowSeconds < programme.stop())
        return ProgrammeState::onAir;
    if (programme.stop() < nowSeconds)
        return ProgrammeState::ended;
    return ProgrammeState::upcoming;
}

ProgrammeActions::ProgrammeActions(ProviderContainer &container)
    : m_container(container)
{
}

std::optional<ScheduledRecording> ProgrammeActions::bookingFor(const EpgProgramme &, const QString &,
                                                               const std::optional<QString> &) const
{
    return std::nullopt;
}

bool ProgrammeActions::bookedIn(const QList<ScheduledRecording> &, const EpgProgramme &, const QString &,
                                const std::optional<QString> &, int)
{
    return false;
}

int ProgrammeActions::padBeforeMinutes() const { return 0; }

QCoro::Task<QString> ProgrammeActions::recordChip(LiveChannel, std::optional<Playable>, EpgProgramme, StopNotice)
{
    co_return QString();
}
QCoro::Task<QString> ProgrammeActions::recordNow(LiveChannel) { co_return QString(); }
QCoro::Task<QString> ProgrammeActions::stopRecording(ActiveRecording, StopNotice) { co_return QString(); }
QCoro::Task<QString> ProgrammeActions::schedule(LiveChannel, std::optional<Playable>, EpgProgramme, ScheduleNotice)
{
    co_return QString();
}
QCoro::Task<QString> ProgrammeActions::cancel(ScheduledRecording) { co_return QString(); }
QCoro::Task<QString> ProgrammeActions::toggleReminder(QString, EpgProgramme) { co_return QString(); }
QCoro::Task<QString> ProgrammeActions::setReminder(QString, EpgProgramme) { co_return QString(); }
QCoro::Task<QList<ProgrammeNotice>> ProgrammeActions::recordFromSheet(QObject *, LiveChannel, EpgProgramme, std::function<bool()>)
{
    co_return QList<ProgrammeNotice>{};
}

GuideStatusLine::GuideStatusLine(Clock &clock, std::function<void()> changed)
    : m_timer(std::make_unique<ClockTimer>(clock))
    , m_changed(std::move(changed))
{
}

GuideStatusLine::~GuideStatusLine() = default;

// The text is stored before the callback runs, so an owner that reads it from there gets the new
// one.
void GuideStatusLine::say(const QString &text)
{
    m_text = text;
    m_timer->start(shownFor, [this] { clear(); });
    if (m_changed)
        m_changed();
}

// Serves as the timer's callback too. When the text is already empty it returns before the
// callback, so clearing twice reports one change.
void GuideStatusLine::clear()
{
    m_timer->cancel();
    if (m_text.isEmpty())
        return;
    m_text.clear();
    if (m_changed)
        m_changed();
}

} // namespace zv
