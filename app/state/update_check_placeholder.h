#pragma once

#include "core/reactive/provider.h"

#include <QString>

namespace zv {


// The update check; on this platform no update is ever available.

// The update check's answer.
struct UpdateInfo
{
    bool available = false;
    QString version;
    bool operator==(const UpdateInfo &) const = default;
};
extern const AsyncProvider<UpdateInfo> updateCheckProvider;

} // namespace zv
