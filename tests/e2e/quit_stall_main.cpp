// The real host program with one shutdown step that never completes, for the quit time-limit
// test: the window, the window channel, the signal bridge, the app's start-up and root view
// as in the shipped program, plus a step named "stalled" in the quit sequence. Once the
// database is open it prints "database open" on standard output.

#include "core/app_library.h"
#include "core/reactive/provider_container.h"
#include "core/shell/desktop_exit.h"
#include "core/start_up.h"
#include "data/database/app_database.h"
#include "runner/fullscreen_queue.h"
#include "runner/keep_awake.h"
#include "runner/main_window.h"
#include "runner/main_window_frame.h"
#include "runner/quit_control.h"
#include "runner/signal_bridge.h"
#include "runner/window_channel.h"
#include "state/state_spine.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QSGRendererInterface>
#include <QSettings>

#include <chrono>
#include <cstdio>
#include <exception>

using namespace zv::host;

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
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication::setApplicationName(QStringLiteral("zelvoview"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ZelvoView Pro"));
    QGuiApplication app(argc, argv);

    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zelvoview"), QStringLiteral("host"));
    MainWindowFrame frame(settings);
    KeepAwake keepAwake;
    QuitControl quit;
    MainWindow window(frame);
    FullscreenQueue fullscreen(window);
    quit.setBeforeExit([&] {
        fullscreen.cancelTimeout();
        keepAwake.release();
        window.saveFrame();
        settings.sync();
    });
    window.configure();
    WindowChannel channel(fullscreen, keepAwake, quit);
    zv::prepareEngine(*window.engine());

    SignalBridge signalBridge;
    QObject::connect(&signalBridge, &SignalBridge::terminationRequested, &quit, [&quit](int signo) {
        quit.requestTermination(QStringLiteral("signal %1").arg(signo));
    });
    QObject::connect(&window, &MainWindow::closeRequested, &quit,
                     [&quit] { quit.requestTermination(QStringLiteral("close button")); });

    QCoro::connect(zv::startApp(*window.engine()), &window, [&window] {
        zv::DesktopExit::addStep(QStringLiteral("stalled"), [] { return stall(); });
        window.setSource(zv::rootViewUrl());
        window.show();
        QCoro::connect(openDatabase(), &window, [] {});
    });
    return app.exec();
}
