#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

class QObject;

namespace zv {

// The player entry's own pieces of view, shown over the window of the calling screen (or, for
// a caller without a window of its own, the root navigator's). UI thread only.

// PlayerLineLimitDialog; true when the viewer chose Continue. Cancel, Back, Escape, a press
// outside, the window closing or `context` going away all answer false.
QCoro::Task<bool> showLineLimitDialog(QObject *context, QString title, QString body);

// PlayerSnackBar, which goes by itself after `shownFor`.
void showPlayerSnack(QObject *context, QString text, std::chrono::milliseconds shownFor);

} // namespace zv
