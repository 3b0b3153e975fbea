#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// Whether another of the account's devices holds a provider line. Empty texts mean none.
struct LineBusyAnswer
{
    bool busy = false;
    QString recording; // the recording that holds the line, when one does
    QString watcher;   // the device that watches on it, when one does
    bool operator==(const LineBusyAnswer &) const = default;
};

// The device on the line, asked to hand it over.
struct LineSwitchAnswer
{
    bool free = true;
    qint64 requestId = 0;
    QString targetName;
    bool operator==(const LineSwitchAnswer &) const = default;
};

// The line-busy answer: busy only for the JSON value true; `recording` and `watcher` as their
// text forms, untrimmed, none when absent, null or empty. Pure; never throws.
LineBusyAnswer lineBusyAnswerFrom(const QJsonObject &answer);
// The stop-recording answer's `stopped`: a number cut to an integer (clamped to int), 0 when
// absent or null; none for anything else, which the caller takes as a failed call. Pure.
std::optional<int> stoppedCountFrom(const QJsonObject &answer);
// The switch-request answer: `free` only for the JSON value true; `request_id` a number cut to
// an integer, 0 when absent or null; `target_name` as text, "Another device" when absent or
// null. None when `request_id` is something other than a number. Pure.
std::optional<LineSwitchAnswer> lineSwitchAnswerFrom(const QJsonObject &answer);

} // namespace zv
