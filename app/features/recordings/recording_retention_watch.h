#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// Keeps the recordings' retention sweep watched for as long as it lives, so it runs once per
// process; the root view holds one for the whole run.
class RecordingRetentionWatch : public ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RecordingRetentionWatch(QObject *parent = nullptr);
    ~RecordingRetentionWatch() override;

private:
    void onAttached(ProviderContainer &container) override;

    std::unique_ptr<ViewRef> m_ref;
};

} // namespace zv
