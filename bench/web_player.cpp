// The embedded video player's page over real WebEngine and the substitute video API:
//
//     web_player [--runs 7]
//
// prints page_ready_cold_ms (a port made and the filled page loaded until its "Ready", the
// first in the process, so WebEngine starts in it), page_ready_warm_ms (the median of RUNS
// more, each port deleted before the next), rss_mb_idle (the process before any page),
// rss_mb_one_page (the process and its WebEngine processes with one page ready) and
// rss_mb_after_close (the same once every page went and its renderer ended). Needs a display
// (scripts/with-xvfb) and, as root, QTWEBENGINE_DISABLE_SANDBOX=1.

#include "bench_stats.h"
#include "core/http/public_service_hosts.h"
#include "support/process_tree.h"
#include "support/run_task.h"
#include "support/video_api_stand_in.h"
#include "web/web_engine_page_port.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtWebEngineQuick>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

double processTreeMb()
{
    const qint64 self = QCoreApplication::applicationPid();
    qint64 bytes = zv::test::residentBytesOf(self);
    for (const auto &child : zv::test::descendantProcesses(self))
        bytes += zv::test::residentBytesOf(child.pid);
    return double(bytes) / (1024 * 1024);
}

QString filledPage(const QString &playerId)
{
    QFile file(QStringLiteral(":/web/player.html"));
    file.open(QIODevice::ReadOnly);
    QString page = QString::fromUtf8(file.readAll());
    const std::pair<const char *, QString> values[] = {
        {"playerId", playerId},
        {"pointerEvents", QStringLiteral("initial")},
        {"playerVars", QStringLiteral(R"({"autoplay":1,"mute":0,"controls":1,"disablekb":1,"enablejsapi":1,"fs":0})")},
        {"platform", QStringLiteral("linux")},
        {"host", zv::PublicServiceHosts::youtubeEmbedOrigin().toString()},
        {"videoStateUpdateInterval", QStringLiteral("100")},
        {"apiScript", zv::PublicServiceHosts::youtubeApiScript().toString()},
        {"nonce", QStringLiteral("bench")},
    };
    for (const auto &[name, value] : values)
        page.replace(QStringLiteral("<<%1>>").arg(QLatin1String(name)), value);
    return page;
}

struct Page
{
    std::unique_ptr<zv::WebPagePort> port;
    bool ready = false;
};

// Makes a port in `window`, loads the page and waits for its Ready; the time it took, or -1.
double openPage(QQmlEngine &engine, QQuickWindow &window, Page &page)
{
    QElapsedTimer clock;
    clock.start();
    page.port = zv::webEnginePagePortFactory(engine)();
    if (!page.port)
        return -1;
    page.port->item()->setParentItem(window.contentItem());
    page.port->item()->setSize(window.size());
    const QString id = QStringLiteral("youtube_bench");
    page.port->addChannel(id, [&page](const QString &text) {
        if (QJsonDocument::fromJson(text.toUtf8()).object().contains(QStringLiteral("Ready")))
            page.ready = true;
    });
    page.port->loadHtml(filledPage(id), zv::PublicServiceHosts::youtubeEmbedOrigin());
    if (!zv::test::waitUntil([&page] { return page.ready; }, 60s))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    int runs = 7;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());

    zv::test::VideoApiStandIn standIn;
    zv::PublicServiceHosts::setUrl(zv::PublicServiceHosts::Host::youtubeEmbedOrigin, standIn.embedOrigin());
    zv::PublicServiceHosts::setUrl(zv::PublicServiceHosts::Host::youtubeApiScript, standIn.apiScript());
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1280, 720);
    window.show();
    zv::test::spin(1000);
    std::printf("rss_mb_idle: %.1f\n", processTreeMb());

    Page first;
    const double cold = openPage(engine, window, first);
    std::printf("page_ready_cold_ms: %.1f\n", cold);
    zv::test::spin(2000);
    std::printf("rss_mb_one_page: %.1f\n", processTreeMb());
    first.port.reset();

    std::vector<double> warm;
    for (int i = 0; i < runs; ++i) {
        Page page;
        warm.push_back(openPage(engine, window, page));
    }
    std::printf("page_ready_warm_ms: %.1f (median of %d; min %.1f, max %.1f)\n", zv::bench::medianOf(warm), runs,
                *std::min_element(warm.begin(), warm.end()), *std::max_element(warm.begin(), warm.end()));

    const qint64 self = QCoreApplication::applicationPid();
    zv::test::waitUntil([self] { return zv::test::webRenderers(self).isEmpty(); }, 60s);
    zv::test::spin(1000);
    std::printf("rss_mb_after_close: %.1f\n", processTreeMb());
    // What stays: the browser side in this process and the zygotes WebEngine keeps for later pages.
    std::printf("rss_mb_after_close_children: %.1f\n", processTreeMb() - double(zv::test::residentBytesOf(self)) / (1024 * 1024));
    return 0;
}
