#pragma once

#include "core/reactive/provider.h"

#include <QString>

namespace zv {

// What the update check answers.
struct UpdateInfo
{
    bool available = false;
    QString version;
    QString downloadUrl;
    QString releaseNotes;
    qint64 sizeBytes = 0;
    bool operator==(const UpdateInfo &) const = default;
};

// This desktop has no update service: the check answers the same "nothing available" every
// time and asks no one. The shell still refreshes it on its timer and records when it did.
extern const AsyncProvider<UpdateInfo> updateCheckProvider;

// The constant answer above.
UpdateInfo noUpdateAvailable();

} // namespace zv
