#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zv {

// A coroutine chain still waiting when the program ends, or when whatever would answer it is
// destroyed, is never resumed or destroyed, so its frames would read as leaked. Each awaiter
// calls this with the frame it suspends (or what is waited on, with itself): any address inside
// an allocation makes the leak checker count it, and all it reaches, as in use. Leaks outside
// waiting chains are still reported.
inline void keptAtExit([[maybe_unused]] const void *inside)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(inside);
#endif
}

} // namespace zv
