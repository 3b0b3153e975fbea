#pragma once

#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace zv {

class ProviderContainer;

// Casting, until it is built: no receiver is ever connected and nothing is handed over.

// The Cast receiver a session is connected to; no receiver is ever connected yet.
struct CastDevice
{
    QString name;
    bool operator==(const CastDevice &) const = default;
};
extern const SettableProvider<std::optional<CastDevice>> castConnectedDeviceProvider;

struct CastMediaRequest
{
    bool live = false;
    std::chrono::microseconds startAt{0};
    std::optional<QString> subtitle;
    QString title;
    QString url;
};
// Hands an item to the connected receiver; true when it started there.
QCoro::Task<bool> castMedia(ProviderContainer &container, CastMediaRequest request);

} // namespace zv
