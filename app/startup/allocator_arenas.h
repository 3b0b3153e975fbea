#pragma once

namespace zv {

// Caps glibc's malloc arenas for the whole process. Call first thing in main, before any
// thread starts. Each player's decoder and demuxer threads would otherwise open arenas of
// their own (up to eight per core) and keep what they freed, so the resident set grows with
// every player opened until every arena exists.
void limitAllocatorArenas();

} // namespace zv
