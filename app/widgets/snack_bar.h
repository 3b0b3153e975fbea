#pragma once

#include "core/reactive/provider.h"

#include <QString>

#include <chrono>
#include <functional>

class QObject;

namespace zv {

// Short notices at the foot of a screen, which any screen shows. UI thread only.

// PlayerSnackBar over the window of `context` (or, for a caller without a window of its own,
// the root navigator's); it goes by itself after `shownFor`.
void showPlayerSnack(QObject *context, QString text, std::chrono::milliseconds shownFor);

// Shows a short notice; the default is showPlayerSnack, and tests put their own.
using PlayerSnack = std::function<void(QObject *context, QString text, std::chrono::milliseconds shownFor)>;
extern const Provider<PlayerSnack> playerSnackProvider;

} // namespace zv
