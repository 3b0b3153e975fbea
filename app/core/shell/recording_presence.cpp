/*
 * Hands out the installed recorder, or a static one that counts zero and finishes dispose at once.
 * The installed pointer is not owned, so it must be replaced or set to null before its object is
 * destroyed.
 */
#include "core/shell/recording_presence.h"

namespace zv {

namespace {

class NothingRecording final : public RecordingPresence
{
public:
    int runningCount() const override { return 0; }
    QCoro::Task<void> dispose() override { co_return; }
};

RecordingPresence *&installed()
{
    static RecordingPresence *presence = nullptr;
    return presence;
}

} // namespace

RecordingPresence &RecordingPresence::current()
{
    static NothingRecording nothing;
    RecordingPresence *presence = installed();
    return presence ? *presence : nothing;
}

void RecordingPresence::setCurrent(RecordingPresence *presence)
{
    installed() = presence;
}

} // namespace zv
