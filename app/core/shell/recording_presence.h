#pragma once

#include <QCoroTask>

namespace zv {

// What the shell needs of the PC recorder: how many recordings capture now (the shell's quit
// confirmation asks only while some do) and the recorder's quit step. Until the recorder
// installs itself, the stand-in answers that nothing runs and has nothing to stop.
// UI thread only.
class RecordingPresence
{
public:
    virtual ~RecordingPresence() = default;

    virtual int runningCount() const = 0;
    // Stops every capture and waits for them within its own bound; never throws.
    virtual QCoro::Task<void> dispose() = 0;

    static RecordingPresence &current();
    // Null puts the stand-in back.
    static void setCurrent(RecordingPresence *presence);
};

} // namespace zv
