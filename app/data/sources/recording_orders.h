#pragma once

#include <QJsonObject>
#include <QStringList>

namespace zv {

// What the maker's service says about this device's record-nows: whether another of the
// account's devices ordered them stopped, and on which provider lines (none listed: on all).
struct RecordingStopOrder
{
    QStringList lines; // line keys, trimmed, none empty
    bool stop = false;
    bool operator==(const RecordingStopOrder &) const = default;
};

// The recording-orders answer read leniently: `lines` as a list (each element's text, trimmed;
// nulls and empty texts dropped) or a text split at ",", anything else no lines; `stop` only
// when it is the JSON value true. Pure; never throws.
RecordingStopOrder recordingStopOrderFrom(const QJsonObject &answer);

} // namespace zv
