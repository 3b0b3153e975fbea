/*
 * Turns typed schedule requests into key/value maps for the recorder and reads the maps it answers
 * back into typed results. A call starts the recorder's task and awaits it inside a try block,
 * then checks the value types; a failure leaves a debug line and gives the caller a default. The
 * readers tell two kinds of bad data apart: a map without a needed key is skipped, while a number
 * or text of the wrong type throws and discards the whole answer. When that happens to the list of
 * running recordings, the call for a single one is asked instead.
 */
#include "features/recordings/schedule_service.h"

#include "core/async/clock.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/pc/pc_recording_row.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace zv {

Q_LOGGING_CATEGORY(lcScheduleService, "zv.recordings.service")

namespace {

// Has to be called while an exception is being handled, because the ABI keeps the type only for
// that time; otherwise the pointer is null and the answer is "unknown". It also names thrown types
// that do not derive from std::exception.
QString currentExceptionTypeName()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    // __cxa_demangle hands back a malloc buffer, so it must be released with free, not delete. If
    // demangling fails, the raw type name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : type->name());
}

bool isNumber(const QVariant &v)
{
    return pcWholeNumber(v).has_value();
}

// Turns a value that is not a whole number into 0, so code that must tell a real 0 from bad data
// asks isNumber() first.
qint64 whole(const QVariant &v)
{
    return pcWholeNumber(v).value_or(0);
}

// Looks at the stored type, not at what QVariant could convert: a stored number is not text here.
bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

// Present and not null.
bool has(const QVariantMap &m, const QString &key)
{
    const auto it = m.constFind(key);
    return it != m.cend() && it->isValid() && !it->isNull();
}

// Thrown for bad data as opposed to a failed call. runningRecordNows() catches it by type to
// choose its fallback; the other calls let it fall into their general handler.
struct WrongType : std::runtime_error
{
    WrongType() : std::runtime_error("a value of the wrong type") {}
};

// None for an element that is not one; throws WrongType for one with a value of the wrong type.
std::optional<RunningRecordNow> runningFrom(const QVariant &element)
{
    if (element.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = element.toMap();
    // Tested before the types, so a null id or path skips the element instead of throwing.
    if (!has(m, QStringLiteral("id")) || !has(m, QStringLiteral("path")))
        return std::nullopt;
    const QVariant id = m.value(QStringLiteral("id")), path = m.value(QStringLiteral("path"));
    if (!isNumber(id) || !isText(path))
        throw WrongType();
    // These two may be absent or null, but once there they must be text.
    for (const QString &key : {QStringLiteral("title"), QStringLiteral("channelId")})
        if (has(m, key) && !isText(m.value(key)))
            throw WrongType();
    RunningRecordNow r;
    r.id = whole(id);
    r.path = path.toString();
    r.title = has(m, QStringLiteral("title")) ? m.value(QStringLiteral("title")).toString() : QStringLiteral("Recording");
    r.channelId = m.value(QStringLiteral("channelId")).toString();
    return r;
}

} // namespace

void logRecorderCallFailure(std::exception_ptr error)
{
    QString type = QStringLiteral("unknown");
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr. A null pointer must
        // not be rethrown, so it keeps "unknown".
        if (error)
            std::rethrow_exception(error);
    } catch (...) {
        type = currentExceptionTypeName();
    }
    qCDebug(lcScheduleService).noquote() << QStringLiteral("PcRecorder call failed: ") + type;
}

QVariantMap pcBookingMap(const ScheduleRequest &request, qint64 nowMs)
{
    const qint64 padBefore = std::clamp(request.padBeforeMinutes, 0, 60) * 60'000LL;
    const qint64 padAfter = std::clamp(request.padAfterMinutes, 0, 60) * 60'000LL;
    const qint64 startMs = request.start.toMSecsSinceEpoch();
    const qint64 durationMs = request.durationSeconds * 1000;
    // With a start at 12:00, 60 minutes long, padded by 2 before and 5 after, and now at 11:59,
    // recording begins at 11:59 instead of 11:58. The end stays 13:05, so the length is 66
    // minutes.
    const qint64 begin = std::max(startMs - padBefore, nowMs);
    const qint64 end = startMs + durationMs + padAfter;
    qint64 length = end - begin;
    // A 30 minute request for 10:00 without padding, sent at 11:00, has its end at 10:30 and its
    // begin at 11:00. The result of minus 30 minutes is replaced by the plain 30.
    if (length < 0)
        length = durationMs;
    return QVariantMap{{QStringLiteral("id"), nowMs / 1000},
                       {QStringLiteral("title"), request.title},
                       {QStringLiteral("url"), request.url},
                       {QStringLiteral("channelId"), request.channelId},
                       {QStringLiteral("playlistId"), request.playlistId},
                       {QStringLiteral("startAtMs"), begin},
                       {QStringLiteral("durationMs"), length}};
}

std::optional<ScheduledRecording> pcScheduledRecordingFrom(const QVariant &element)
{
    if (element.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = element.toMap();
    for (const QString &key : {QStringLiteral("id"), QStringLiteral("url"), QStringLiteral("startAtMs"), QStringLiteral("durationMs")})
        if (!m.contains(key))
            return std::nullopt;
    // One bad number throws out of the whole reading, so list() then answers no rows at all. The
    // text fields are converted with toString() and not checked.
    for (const QString &key : {QStringLiteral("id"), QStringLiteral("startAtMs"), QStringLiteral("durationMs")})
        if (!isNumber(m.value(key)))
            throw WrongType();
    ScheduledRecording r;
    r.id = whole(m.value(QStringLiteral("id")));
    r.url = m.value(QStringLiteral("url")).toString();
    r.startMs = whole(m.value(QStringLiteral("startAtMs")));
    r.durationMs = whole(m.value(QStringLiteral("durationMs")));
    r.title = has(m, QStringLiteral("title")) ? m.value(QStringLiteral("title")).toString() : QStringLiteral("Recording");
    r.playlistId = m.value(QStringLiteral("playlistId")).toString();
    r.channelId = m.value(QStringLiteral("channelId")).toString();
    return r;
}

// Both references are kept, so the recorder and the clock must outlive the service and its
// unfinished tasks.
PcScheduleService::PcScheduleService(PcRecorder &recorder, Clock &clock)
    : m_recorder(recorder)
    , m_clock(clock)
{
}

// Each call catches its own failure: the recorder's errors end here as a debug line and the
// call's default.

QCoro::Task<bool> PcScheduleService::schedule(ScheduleRequest request)
{
    try {
        auto asking = m_recorder.schedule(pcBookingMap(request, m_clock.nowMs()));
        // An empty answer and an exception both end as false; the caller cannot tell a refusal
        // from a failure.
        co_return (co_await std::move(asking)).has_value();
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
        co_return false;
    }
}

// The caller learns nothing of a failure: the task finishes the same way, and only the log line
// differs.
QCoro::Task<void> PcScheduleService::cancel(qint64 bookingId)
{
    try {
        auto asking = m_recorder.cancel(bookingId);
        co_await std::move(asking);
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
    }
}

QCoro::Task<void> PcScheduleService::stopNow(std::optional<qint64> bookingId)
{
    if (!bookingId)
        co_return;
    try {
        auto asking = m_recorder.stopNow(*bookingId);
        co_await std::move(asking);
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
    }
}

QCoro::Task<std::optional<RecordNowStart>> PcScheduleService::recordNow(QString channelId, QString playlistId, QString title,
                                                                        QString url)
{
    try {
        auto asking = m_recorder.recordNow(QVariantMap{{QStringLiteral("title"), title},
                                                       {QStringLiteral("url"), url},
                                                       {QStringLiteral("channelId"), channelId},
                                                       {QStringLiteral("playlistId"), playlistId}});
        const std::optional<QVariantMap> answer = co_await std::move(asking);
        // An answer without a numeric id and a text path counts as no recording started.
        if (!answer || !isNumber(answer->value(QStringLiteral("id"))) || !isText(answer->value(QStringLiteral("path"))))
            co_return std::nullopt;
        RecordNowStart start;
        start.id = whole(answer->value(QStringLiteral("id")));
        start.path = answer->value(QStringLiteral("path")).toString();
        // Not required: a startBytes that is not a whole number becomes 0 and the start is still
        // answered.
        start.startBytes = whole(answer->value(QStringLiteral("startBytes")));
        co_return start;
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<QList<ScheduledRecording>> PcScheduleService::list()
{
    try {
        auto asking = m_recorder.list();
        const QList<QVariantMap> rows = co_await std::move(asking);
        QList<ScheduledRecording> out;
        for (const QVariantMap &row : rows)
            if (std::optional<ScheduledRecording> r = pcScheduledRecordingFrom(row))
                out.append(std::move(*r));
        // Stable, so bookings with the same start keep the recorder's order.
        std::stable_sort(out.begin(), out.end(),
                         [](const ScheduledRecording &a, const ScheduledRecording &b) { return a.startMs < b.startMs; });
        co_return out;
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
        co_return QList<ScheduledRecording>{};
    }
}

QCoro::Task<std::optional<RunningRecordNow>> PcScheduleService::runningRecordNow()
{
    try {
        auto asking = m_recorder.runningRecordNow();
        const std::optional<QVariantMap> answer = co_await std::move(asking);
        if (!answer)
            co_return std::nullopt;
        // Runs inside the try block, so a value of the wrong type also ends as no recording.
        co_return runningFrom(*answer);
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<QList<RunningRecordNow>> PcScheduleService::runningRecordNows()
{
    QList<QVariantMap> rows;
    try {
        auto asking = m_recorder.runningRecordNows();
        rows = co_await std::move(asking);
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
        // A failed call ends here with an empty list; the fallback below is only for an answer
        // that came but could not be read.
        co_return QList<RunningRecordNow>{};
    }
    QList<RunningRecordNow> out;
    try {
        for (const QVariantMap &row : rows)
            if (std::optional<RunningRecordNow> r = runningFrom(row))
                out.append(std::move(*r));
        co_return out;
    } catch (const WrongType &) {
        // The answer is not to be trusted: ask for the one.
    }
    // Stands after the handler because C++ does not allow co_await inside a catch block. Rows
    // already read are dropped, and no guard is needed since runningRecordNow() catches its own
    // failures.
    auto asking = runningRecordNow();
    const std::optional<RunningRecordNow> one = co_await std::move(asking);
    co_return one ? QList<RunningRecordNow>{*one} : QList<RunningRecordNow>{};
}

QCoro::Task<std::optional<ScheduleTarget>> PcScheduleService::target()
{
    try {
        auto asking = m_recorder.target();
        const std::optional<QVariantMap> answer = co_await std::move(asking);
        if (!answer)
            co_return std::nullopt;
        ScheduleTarget target;
        const QVariant free = answer->value(QStringLiteral("freeBytes"));
        // An unreadable size gives a target with 0 bytes free, not a missing target.
        target.freeBytes = isNumber(free) ? whole(free) : 0;
        const QVariant removable = answer->value(QStringLiteral("removable"));
        // Only a real bool counts: a number 1 or the text "true" reads as not removable.
        target.removable = removable.typeId() == QMetaType::Bool && removable.toBool();
        co_return target;
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<bool> PcScheduleService::canBeExact()
{
    try {
        auto asking = m_recorder.canBeExact();
        co_return co_await std::move(asking);
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
        // A failed question counts as yes, unlike schedule(), where a failure answers false.
        co_return true;
    }
}

} // namespace zv
