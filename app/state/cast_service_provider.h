#pragma once

#include "core/reactive/provider.h"
#include "data/sources/cast_service.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace zv {

class ProviderContainer;

// The one Cast service of the process; its state is the receiver being cast to.
extern const NotifierProvider<CastService> castServiceProvider;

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
