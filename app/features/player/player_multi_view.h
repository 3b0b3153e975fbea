#pragma once

#include "core/reactive/provider.h"
#include "player/playable.h"

#include <QCoroTask>
#include <QList>

#include <functional>

class QObject;

namespace zv {

// How the player reaches multi-view: the question for a line that allows one stream, and the
// screen itself over the player. Replaceable in tests.
struct PlayerMultiView
{
    // True when the viewer chose to try anyway; Cancel, Back or a press outside answer false.
    std::function<QCoro::Task<bool>(QObject *context)> askOneConnection;
    // Pushes the multi-view screen over the player and completes once it has been popped.
    std::function<QCoro::Task<void>(QObject *context, Playable playable, QList<Playable> channels)> openScreen;
};
extern const Provider<PlayerMultiView> playerMultiViewProvider;

} // namespace zv
