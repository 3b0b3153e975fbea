// The host program: owns the application, the main window, the inhibitor and the quit flag,
// serves the window channel and loads the app library's root view.

#include "runner/host_main.h"
#include "startup/allocator_arenas.h"

#include <QtWebEngineQuick>

int main(int argc, char *argv[])
{
    zv::limitAllocatorArenas();
    // Before the application exists, as WebEngine asks; it starts nothing until the first page.
    QtWebEngineQuick::initialize();
    return zv::host::runHost(argc, argv);
}
