#include "runner/host_main.h"

#include "core/app_library.h"
#include "startup/start_up.h"
#include "runner/fullscreen_queue.h"
#include "runner/keep_awake.h"
#include "runner/main_window.h"
#include "runner/main_window_frame.h"
#include "runner/quit_control.h"
#include "runner/signal_bridge.h"
#include "runner/window_channel.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QSGRendererInterface>
#include <QQuickView>
#include <QSettings>

namespace zv::host {
namespace {

std::function<void(QQmlEngine &)> &platformPlugins()
{
    static std::function<void(QQmlEngine &)> install;
    return install;
}

// The app's platform services are created here, before the root view loads; the program's own
// plug-ins are installed at this point.
void createPlatformServices(QQmlEngine &engine)
{
    zv::prepareEngine(engine);
    if (platformPlugins())
        platformPlugins()(engine);
}

} // namespace

void setPlatformPlugins(std::function<void(QQmlEngine &)> install)
{
    platformPlugins() = std::move(install);
}

int runHost(int argc, char *argv[], const std::function<void(QQuickView &)> &started)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication::setApplicationName(QStringLiteral("zelvoview"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ZelvoView Pro"));
    QGuiApplication app(argc, argv);

    // The host's own settings (~/.config/zelvoview/host.ini), apart from the app's preferences.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zelvoview"), QStringLiteral("host"));
    MainWindowFrame frame(settings);
    KeepAwake keepAwake;
    QuitControl quit;
    MainWindow window(frame);
    FullscreenQueue fullscreen(window);
    QObject::connect(&window, &MainWindow::stateChanged, &window, [&fullscreen] { fullscreen.windowStateChanged(); });
    const auto cleanUp = [&] {
        fullscreen.cancelTimeout();
        keepAwake.release();
        window.saveFrame();
        settings.sync();
    };
    quit.setBeforeExit(cleanUp);

    window.configure();
    // The channel is served before the root view loads, so the app finds it at start-up.
    WindowChannel channel(fullscreen, keepAwake, quit);
    createPlatformServices(*window.engine());

    SignalBridge signalBridge;
    QObject::connect(&signalBridge, &SignalBridge::terminationRequested, &quit, [&quit](int signo) {
        quit.requestTermination(QStringLiteral("signal %1").arg(signo));
    });
    QObject::connect(&window, &MainWindow::closeRequested, &quit,
                     [&quit] { quit.requestTermination(QStringLiteral("close button")); });
    QObject::connect(window.engine(), &QQmlEngine::quit, &quit,
                     [&quit] { quit.requestTermination(QStringLiteral("quit from the interface")); });

    // The root view loads once the app's start-up has prepared what its first frame needs.
    QCoro::connect(zv::startApp(*window.engine()), &window, [&window, &app, &started] {
        window.setSource(zv::rootViewUrl());
        if (window.status() == QQuickView::Error) {
            for (const auto &e : window.errors())
                qCritical("%s", qPrintable(e.toString()));
            app.exit(1);
            return;
        }
        window.show();
        if (started)
            started(window);
    });
    const int rc = app.exec();
    cleanUp();
    return rc;
}

} // namespace zv::host
