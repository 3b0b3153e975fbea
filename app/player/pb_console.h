#pragma once

#include "player/playback_diag.h"

#include <memory>

namespace zv {

// A console over a file descriptor: lines are handed to a writer thread of its own through a
// bounded queue, so the UI thread never waits for the file. A full queue answers "busy"; a
// write that finds the file gone (EPIPE, EBADF or any other hard error) breaks the console for
// good and its onDone callbacks run on the thread that made it.
//
// Threads: make it, write to it and destroy it on one thread (the UI thread); only the writer
// thread touches the descriptor. The descriptor stays open: the console never closes it.
// Destruction stops the writer after what it can still write without waiting. The first
// console ignores SIGPIPE for the process unless the process handles it already, so a reader
// that goes away breaks the console instead of ending the process.
std::unique_ptr<PbConsole> makePbFdConsole(int fd);

// The process's standard output, made on first use and kept to the end of the process (its
// writer may be waiting on a reader that never comes).
PbConsole &pbStdoutConsole();

} // namespace zv
