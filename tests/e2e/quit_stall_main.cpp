// The real host program with one shutdown step that never completes, for the quit time-limit
// test: the window, the window channel, the signal bridge, the app's start-up and root view
// as in the shipped program, plus a step named "stalled" in the quit sequence. Once the
// database is open it prints "database open" on standard output.

#include "core/reactive/provider_container.h"
#include "core/shell/desktop_exit.h"
#include "data/database/app_database.h"
#include "runner/host_main.h"
#include "state/app_container.h"
#include "state/state_spine.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QQuickView>

#include <chrono>
#include <cstdio>
#include <exception>

namespace {

QCoro::Task<void> stall()
{
    co_await QCoro::sleepFor(std::chrono::hours(24));
}

QCoro::Task<void> openDatabase()
{
    try {
        const auto db = zv::appContainer()->read(zv::appDatabaseProvider);
        auto settling = db->getSettings();
        co_await std::move(settling);
        std::printf("database open\n");
    } catch (const std::exception &e) {
        std::printf("database failed: %s\n", e.what());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    return zv::host::runHost(argc, argv, [](QQuickView &window) {
        zv::DesktopExit::addStep(QStringLiteral("stalled"), [] { return stall(); });
        QCoro::connect(openDatabase(), &window, [] {});
    });
}
