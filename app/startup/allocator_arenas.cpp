#include "startup/allocator_arenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>

namespace zv {

void limitAllocatorArenas()
{
#if defined(__GLIBC__)
    // Two arenas held a 30-minute soak of players opened and closed flat; an explicit
    // MALLOC_ARENA_MAX still wins, for measuring.
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr)
        mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace zv
