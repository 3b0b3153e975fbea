#include "data/sources/line_answers.h"

#include "data/models/parse_helpers.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace zv {

namespace {

QString textOrNone(const QJsonValue &value)
{
    return jsonTextForm(value).value_or(QString());
}

// A JSON number cut towards zero; 0 for absent and null; none for any other kind. JSON has no
// NaN or infinity, but a number past the target's range is clamped rather than converted.
template <typename Int>
std::optional<Int> wholeNumber(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return Int(0);
    if (!value.isDouble())
        return std::nullopt;
    const double cut = std::trunc(value.toDouble());
    if (!(cut > double(std::numeric_limits<Int>::min())))
        return std::numeric_limits<Int>::min();
    if (!(cut < double(std::numeric_limits<Int>::max())))
        return std::numeric_limits<Int>::max();
    return Int(cut);
}

} // namespace

LineBusyAnswer lineBusyAnswerFrom(const QJsonObject &answer)
{
    LineBusyAnswer out;
    out.busy = answer.value("busy"_key) == QJsonValue(true);
    out.recording = textOrNone(answer.value("recording"_key));
    out.watcher = textOrNone(answer.value("watcher"_key));
    return out;
}

std::optional<int> stoppedCountFrom(const QJsonObject &answer)
{
    return wholeNumber<int>(answer.value("stopped"_key));
}

std::optional<LineSwitchAnswer> lineSwitchAnswerFrom(const QJsonObject &answer)
{
    const std::optional<qint64> requestId = wholeNumber<qint64>(answer.value("request_id"_key));
    if (!requestId)
        return std::nullopt;
    LineSwitchAnswer out;
    out.free = answer.value("free"_key) == QJsonValue(true);
    out.requestId = *requestId;
    out.targetName = jsonTextForm(answer.value("target_name"_key)).value_or(QStringLiteral("Another device"));
    return out;
}

} // namespace zv
