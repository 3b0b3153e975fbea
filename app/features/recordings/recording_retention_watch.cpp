/*
 * Hands ProviderKeeper a single watch on recordingRetentionSweepProvider, so the sweep begins once
 * the keeper's watch is in place.
 */
#include "features/recordings/recording_retention_watch.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/recordings/recordings_routes.h"

namespace zv {

RecordingRetentionWatch::RecordingRetentionWatch(QObject *parent)
    : ProviderKeeper([](ViewRef &ref) { ref.watch(recordingRetentionSweepProvider); }, parent)
{
}

} // namespace zv
