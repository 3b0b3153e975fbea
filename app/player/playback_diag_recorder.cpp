#include "player/playback_diag_recorder.h"

namespace zv {

struct PlaybackDiagRecorder::Impl
{
};

PlaybackDiagRecorder::PlaybackDiagRecorder(PropertyReader, HandleProvider, Clock *) : m_impl(std::make_shared<Impl>()) {}
PlaybackDiagRecorder::~PlaybackDiagRecorder() = default;
void PlaybackDiagRecorder::beginPlayback(const Begin &) {}
void PlaybackDiagRecorder::event(const QString &, const QString &, std::optional<Duration>) {}
void PlaybackDiagRecorder::onPlaying(bool, bool) {}
void PlaybackDiagRecorder::onBuffering(bool) {}
void PlaybackDiagRecorder::onPosition(Duration) {}
void PlaybackDiagRecorder::onCacheEnd(Duration) {}
void PlaybackDiagRecorder::onMpvLog(const QString &, const QString &, const QString &) {}
void PlaybackDiagRecorder::onMpvError(const QString &, bool, bool) {}
void PlaybackDiagRecorder::stopPlayback(const QString &) {}
void PlaybackDiagRecorder::endPlayback(const QString &) {}
void PlaybackDiagRecorder::dispose() {}
QCoro::Task<void> PlaybackDiagRecorder::samplerStopped() { co_return; }
QCoro::Task<void> PlaybackDiagRecorder::reportsDone() { co_return; }
QCoro::Task<void> PlaybackDiagRecorder::sampleNow() { co_return; }
void PlaybackDiagRecorder::noteOpenRecorders(const QString &, const QString &) {}
int PlaybackDiagRecorder::openRecorders() { return 0; }
bool PlaybackDiagRecorder::probeRunning() { return false; }
QString PlaybackDiagRecorder::playbackId() const { return {}; }

QStringList pbChunkReport(const QStringList &, const QString &)
{
    return {};
}

} // namespace zv
