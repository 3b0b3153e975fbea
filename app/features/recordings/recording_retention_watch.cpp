#include "features/recordings/recording_retention_watch.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/recordings/recordings_routes.h"

namespace zv {

RecordingRetentionWatch::RecordingRetentionWatch(QObject *parent) : ContainerBoundController(parent) {}

RecordingRetentionWatch::~RecordingRetentionWatch() = default;

void RecordingRetentionWatch::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { m_ref->watch(recordingRetentionSweepProvider); });
}

} // namespace zv
