// The host program: owns the application, the main window and the quit path, serves the
// window channel and loads the app library's root view.

#include "core/app_library.h"
#include "core/channels/method_channel.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int signo)
{
    const char c = static_cast<char>(signo);
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// Termination signals are turned into events on the UI loop, where the quit path runs.
void installSignalBridge(QObject *context, std::function<void(int)> onTerminate)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onTerminate] {
        char c = 0;
        if (::read(g_signalPipe[0], &c, 1) == 1)
            onTerminate(c);
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication::setApplicationName(QStringLiteral("zelvoview"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ZelvoView Pro"));
    QGuiApplication app(argc, argv);

    zv::MethodChannel window(QStringLiteral("zelvoview/window"), zv::MethodChannel::End::Host);
    window.setMethodCallHandler([](const QString &method, const QVariant &) -> QCoro::Task<QVariant> {
        throw zv::MethodChannelError::notImplemented(QStringLiteral("zelvoview/window"), method);
        co_return QVariant();
    });

    QQuickView view;
    zv::prepareEngine(*view.engine());
    QObject::connect(view.engine(), &QQmlEngine::quit, &app, &QGuiApplication::quit);
    view.setTitle(QStringLiteral("ZelvoView Pro"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);

    const QRect available = view.screen() ? view.screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    view.setMinimumSize(QSize(std::min(1024, available.width()), std::min(640, available.height())));
    view.setGeometry(available);

    view.setSource(zv::rootViewUrl());
    if (view.status() == QQuickView::Error) {
        for (const auto &e : view.errors())
            qCritical("%s", qPrintable(e.toString()));
        return 1;
    }

    installSignalBridge(&app, [](int) { QGuiApplication::quit(); });
    view.show();
    const int rc = app.exec();
    window.setMethodCallHandler({});
    return rc;
}
