// The maker's line answers (line-busy, stop-recording, switch-request) through their readers,
// held against the rules as written: only the JSON value true is busy or free, names and
// titles are the values' texts and empty ones none, counts are numbers cut towards zero, and a
// count or request id that is no number fails the answer.
#include "fuzz_support.h"

#include "data/sources/line_answers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

using namespace zv;

bool nothing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

void checkText(const QString &read, const QJsonValue &sent, const char *what)
{
    if (nothing(sent) || (sent.isString() && sent.toString().isEmpty()))
        zv::fuzz::require(read.isEmpty(), what);
    else if (sent.isString())
        zv::fuzz::require(read == sent.toString(), what);
    else
        zv::fuzz::require(!read.isEmpty(), what);
}

// A number cut towards zero, held within the integer's range; nothing reads as 0.
template <typename Int>
void checkWhole(Int read, const QJsonValue &sent, const char *what)
{
    if (nothing(sent)) {
        zv::fuzz::require(read == 0, what);
        return;
    }
    const double cut = std::trunc(sent.toDouble());
    if (cut <= double(std::numeric_limits<Int>::min()))
        zv::fuzz::require(read == std::numeric_limits<Int>::min(), what);
    else if (cut >= double(std::numeric_limits<Int>::max()))
        zv::fuzz::require(read == std::numeric_limits<Int>::max(), what);
    else
        zv::fuzz::require(double(read) == cut, what);
}

void check(const QJsonObject &answer)
{
    const LineBusyAnswer busy = lineBusyAnswerFrom(answer);
    zv::fuzz::require(busy.busy == (answer.value(QLatin1String("busy")) == QJsonValue(true)), "only true is busy");
    checkText(busy.recording, answer.value(QLatin1String("recording")), "a recording is its value's text, empty ones none");
    checkText(busy.watcher, answer.value(QLatin1String("watcher")), "a watcher is its value's text, empty ones none");

    const QJsonValue stoppedSent = answer.value(QLatin1String("stopped"));
    const std::optional<int> stopped = stoppedCountFrom(answer);
    zv::fuzz::require(stopped.has_value() == (nothing(stoppedSent) || stoppedSent.isDouble()), "only a number or nothing is a count");
    if (stopped)
        checkWhole(*stopped, stoppedSent, "a count is its number cut towards zero");

    const QJsonValue idSent = answer.value(QLatin1String("request_id"));
    const std::optional<LineSwitchAnswer> switching = lineSwitchAnswerFrom(answer);
    zv::fuzz::require(switching.has_value() == (nothing(idSent) || idSent.isDouble()), "only a number or nothing is a request id");
    if (!switching)
        return;
    checkWhole(switching->requestId, idSent, "a request id is its number cut towards zero");
    zv::fuzz::require(switching->free == (answer.value(QLatin1String("free")) == QJsonValue(true)), "only true is free");
    const QJsonValue target = answer.value(QLatin1String("target_name"));
    if (nothing(target))
        zv::fuzz::require(switching->targetName == QLatin1String("Another device"), "a missing target is Another device");
    else if (target.isString())
        zv::fuzz::require(switching->targetName == target.toString(), "a target name is kept as sent");
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonObject> answer =
        zv::fuzz::jsonObjectFrom(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!answer)
        return 0;
    check(*answer);
    return 0;
}
