#pragma once

#include "core/reactive/provider.h"
#include "state/line_ledger.h"
#include "state/recording_lines.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace zv {

// What the Live tab's record button says and asks. UI thread only.

// Asks before recording: the title, the body and the label of the action; true only when the
// action was chosen. The default shows LiveRecordConfirmDialog over the window of `context`,
// with the action focused; tests answer it themselves.
using LiveRecordConfirm = std::function<QCoro::Task<bool>(QObject *context, QString title, QString body, QString actionLabel)>;
extern const Provider<LiveRecordConfirm> liveRecordConfirmProvider;
QCoro::Task<bool> showLiveRecordConfirm(QObject *context, QString title, QString body, QString actionLabel);

// "Record “<name>”?": the name is put in once, as written.
QString liveRecordConfirmTitle(const QString &channelName);
// The translated `key`, " · " and the channel name ("Recording stopped · News 24").
QString liveRecordNotice(const QString &key, const QString &channelName);
// The full line's question: "already_recording_body", then the names of its uses in double
// quotes and a full stop.
QString liveLineFullBody(const LineAnswer &line);

// The running record-now that holds a full line: the one whose id the line's first recording
// use names. None when that use names no running record-now (a booking holds the line): the
// current record-now may be on another line, and stopping it would end an unrelated recording.
std::optional<ActiveRecording> liveLineHolder(const LineAnswer &line, const QList<ActiveRecording> &running);

} // namespace zv
