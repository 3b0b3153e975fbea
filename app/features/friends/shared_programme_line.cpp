/*
 * Turns one programme's title, start, end and a given moment into the texts and bar value of its
 * line. The setters all go through show(), which stores the four values together and signals once,
 * and the read methods work their results out of those fields on each call. The moment is whatever
 * was last handed in, so the results stand still until a new one arrives or the language changes.
 */
#include "features/friends/shared_programme_line.h"

#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "data/models/shared_programme.h"
#include "state/preference_switches.h"

#include <QDateTime>

namespace zv {

namespace {

SharedProgramme sharedLineProgramme(const QString &title, qint64 start, qint64 end)
{
    return SharedProgramme{title, start, end};
}

QString sharedLineClock(qint64 secs)
{
    return formatClockTime(QDateTime::fromSecsSinceEpoch(secs).toLocalTime().time());
}

} // namespace

// Works in whole minutes, rounded down: 9059 seconds are 2 hours and 150 minutes, 150 - 120 leaves
// 30, and the text is "2h 30m"; 7259 seconds leave no minutes beyond the hours and give "2h".
QString sharedTimeLeftText(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60;
    if (hours < 1)
        return QStringLiteral("%1m").arg(minutes == 0 ? 1 : minutes);
    const qint64 beyond = minutes - 60 * hours;
    if (beyond < 1)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(beyond);
}

SharedProgrammeLineState::SharedProgrammeLineState(QObject *parent) : QObject(parent)
{
    // The status is a translated text.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &SharedProgrammeLineState::changed);
}

void SharedProgrammeLineState::setTitle(const QString &title)
{
    show(title, m_start, m_end, m_now);
}

void SharedProgrammeLineState::setStart(double secs)
{
    // The cast drops the fraction of the number QML hands over: 10.9 is stored as 10, and a change
    // within the same second signals nothing.
    show(m_title, qint64(secs), m_end, m_now);
}

void SharedProgrammeLineState::setEnd(double secs)
{
    show(m_title, m_start, qint64(secs), m_now);
}

void SharedProgrammeLineState::setNow(double secs)
{
    show(m_title, m_start, m_end, qint64(secs));
}

void SharedProgrammeLineState::show(const QString &title, qint64 start, qint64 end, qint64 now)
{
    if (m_title == title && m_start == start && m_end == end && m_now == now)
        return;
    m_title = title;
    m_start = start;
    m_end = end;
    m_now = now;
    Q_EMIT changed();
}

bool SharedProgrammeLineState::ended() const
{
    return sharedLineProgramme(m_title, m_start, m_end).hasEnded(m_now);
}

QString SharedProgrammeLineState::timesText() const
{
    QString text = sharedLineClock(m_start) + QStringLiteral(" \u2013 ") + sharedLineClock(m_end);
    const QString status = statusText();
    if (!status.isEmpty())
        text += QStringLiteral("  \u00B7  ") + status;
    return text;
}

QString SharedProgrammeLineState::statusText() const
{
    const SharedProgramme programme = sharedLineProgramme(m_title, m_start, m_end);
    if (programme.hasEnded(m_now))
        return uiText(QStringLiteral("programme_ended"));
    // With no time left to tell, the status is empty and timesText() leaves out the separator as
    // well.
    const std::optional<qint64> left = programme.timeLeft(m_now);
    if (!left)
        return {};
    return fillPlaceholder(uiText(QStringLiteral("programme_time_left")), QStringLiteral("%s"), sharedTimeLeftText(*left),
                           Occurrences::First);
}

bool SharedProgrammeLineState::hasProgress() const
{
    const SharedProgramme programme = sharedLineProgramme(m_title, m_start, m_end);
    // Both tests are needed: an ended programme hides the bar even if a progress value can still
    // be computed for it.
    return !programme.hasEnded(m_now) && programme.progress(m_now).has_value();
}

double SharedProgrammeLineState::progress() const
{
    // 0.0 also stands for "no progress known", so hasProgress() is what tells an empty bar from a
    // missing one.
    return sharedLineProgramme(m_title, m_start, m_end).progress(m_now).value_or(0.0);
}

} // namespace zv
