#pragma once

#include "core/reactive/provider_keeper.h"

#include <QtQml/qqmlregistration.h>

namespace zv {

// Keeps the recordings' retention sweep watched, so it runs once per process.
class RecordingRetentionWatch : public zv::ProviderKeeper
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RecordingRetentionWatch(QObject *parent = nullptr);
};

} // namespace zv
