#pragma once

#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace zv {

class CastSheetController;
class Clock;
class ProviderContainer;

// How the cast sheet ended; dismissing it gives none.
enum class CastSheetResult { started, stopped };

struct CastSheetOptions
{
    // Picks the decoder miss remembered for the item, if any.
    std::optional<QString> contentId;
    std::chrono::microseconds startAt{0};
    std::optional<QString> subtitle;
    std::optional<QString> title;
};

// The bottom sheet in which the viewer finds a receiver, casts the item to it or stops casting.
// Completes when the sheet has closed; a connection attempt still running then ends on its
// own, and a late success is disconnected again. UI thread only.
QCoro::Task<std::optional<CastSheetResult>> showCastSheet(QObject *context, ProviderContainer &ref, bool live, QString url,
                                                          CastSheetOptions options = {});

// The clock of the sheet's retry pause.
extern const Provider<Clock *> castSheetClockProvider;
// Shows the sheet over `controller` and completes once it has closed. Tests drive the
// controller themselves here.
using CastSheetView = std::function<QCoro::Task<void>(QObject *context, QPointer<CastSheetController> controller)>;
extern const Provider<CastSheetView> castSheetViewProvider;

} // namespace zv
