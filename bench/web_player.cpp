// The embedded video player's page over real WebEngine and the substitute video API:
//
//     web_player [--runs 7] [--messages 300]
//
// prints page_ready_cold_ms (a port made and the filled page loaded until its "Ready", the
// first in the process, so WebEngine starts in it), page_ready_warm_ms (the median of RUNS
// more, each port deleted before the next), rss_mb_idle (the process before any page),
// rss_mb_one_page (the process and its WebEngine processes with one page ready) and
// rss_mb_after_close (the same once every page went and its renderer ended), and
// video_state_ui_us: the UI thread's time from one "VideoState" channel message's arrival at
// the controller to its queued videoStateChanged being delivered, the median of --messages
// (300) sent one after another by the page's own sender. Needs a display
// (scripts/with-xvfb) and, as root, QTWEBENGINE_DISABLE_SANDBOX=1.

#include "bench_stats.h"
#include "core/async/clock.h"
#include "core/http/public_service_hosts.h"
#include "player/web/web_youtube_player_controller.h"
#include "support/process_tree.h"
#include "support/run_task.h"
#include "support/video_api_stand_in.h"
#include "web/web_engine_page_port.h"

#include <QElapsedTimer>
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
    page.port->loadHtml(zv::test::VideoApiStandIn::filledPlayerPage(id, QStringLiteral("bench")), zv::PublicServiceHosts::youtubeEmbedOrigin());
    if (!zv::test::waitUntil([&page] { return page.ready; }, 60s))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

// The real port, with the time each channel message reached it noted before it is handed on.
class TimedPort final : public zv::WebPagePort
{
public:
    TimedPort(std::unique_ptr<zv::WebPagePort> inner, const QElapsedTimer &clock, qint64 &arrivedNs, qint64 &handledNs)
        : m_inner(std::move(inner)), m_clock(clock), m_arrivedNs(arrivedNs), m_handledNs(handledNs)
    {
    }
    bool loadHtml(const QString &html, const QUrl &baseUrl) override { return m_inner->loadHtml(html, baseUrl); }
    void runScript(const QString &script) override { m_inner->runScript(script); }
    QCoro::Task<std::optional<QString>> runScriptWithResult(const QString &script) override
    {
        return m_inner->runScriptWithResult(script);
    }
    void addChannel(const QString &name, MessageHandler onMessage) override
    {
        m_inner->addChannel(name, [this, onMessage = std::move(onMessage)](const QString &message) {
            m_arrivedNs = m_clock.nsecsElapsed();
            onMessage(message);
            m_handledNs = m_clock.nsecsElapsed();
        });
    }
    void removeChannel(const QString &name) override { m_inner->removeChannel(name); }
    void setNavigationDecider(NavigationDecider decider) override { m_inner->setNavigationDecider(std::move(decider)); }
    QQuickItem *item() const override { return m_inner->item(); }

private:
    std::unique_ptr<zv::WebPagePort> m_inner;
    const QElapsedTimer &m_clock;
    qint64 &m_arrivedNs;
    qint64 &m_handledNs;
};

struct VideoStateTimes
{
    std::vector<double> delivered; // arrival to videoStateChanged
    std::vector<double> handled;   // arrival to the channel handler's return
};

// The controller over a timed port, asked for one position report at a time; the microseconds
// from each report's arrival to its videoStateChanged, none when the page never got ready.
VideoStateTimes videoStateTimes(QQmlEngine &engine, QQuickWindow &window, int messages)
{
    QElapsedTimer clock;
    clock.start();
    qint64 arrivedNs = -1;
    qint64 handledNs = -1;
    auto real = zv::webEnginePagePortFactory(engine)();
    if (!real)
        return {};
    real->item()->setParentItem(window.contentItem());
    real->item()->setSize(window.size());
    auto port = std::make_unique<TimedPort>(std::move(real), clock, arrivedNs, handledNs);
    TimedPort *timed = port.get();
    auto controller = zv::WebYoutubePlayerController::fromVideoId(QStringLiteral("benchVideo1"), zv::YoutubePlayerParams{},
                                                                  std::move(port), zv::systemClock());
    VideoStateTimes times;
    const int warmUp = 20;
    int delivered = 0;
    QObject::connect(controller.get(), &zv::YoutubePlayerController::videoStateChanged, controller.get(),
                     [&](const zv::YoutubeVideoState &) {
                         const qint64 now = clock.nsecsElapsed();
                         if (arrivedNs >= 0 && ++delivered > warmUp) {
                             times.delivered.push_back(double(now - arrivedNs) / 1e3);
                             times.handled.push_back(double(handledNs - arrivedNs) / 1e3);
                         }
                         arrivedNs = -1;
                         if (delivered < messages + warmUp)
                             timed->runScript(QStringLiteral("sendVideoState();"));
                     });
    controller->init();
    // The first load goes out once the page is ready, and then the player answers positions.
    if (!zv::test::waitUntil([&] {
            return zv::test::runTask(timed->runScriptWithResult(QStringLiteral("(window.player && typeof window.player.getCurrentTime) || ''"))) == u"function";
        }, 60s))
        return {};
    timed->runScript(QStringLiteral("sendVideoState();"));
    zv::test::waitUntil([&] { return delivered >= messages + warmUp; }, 120s);
    zv::test::runTask(controller->close());
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    int runs = 7;
    int messages = 300;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        if (QByteArray(argv[i]) == "--messages")
            messages = std::max(1, QByteArray(argv[i + 1]).toInt());
    }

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

    const VideoStateTimes stateTimes = videoStateTimes(engine, window, messages);
    if (stateTimes.delivered.empty()) {
        std::printf("video_state_ui_us: none (the page never got ready)\n");
    } else {
        const auto &all = stateTimes.delivered;
        std::printf("video_state_ui_us: %.1f (median of %zu; p90 %.1f, max %.1f)\n", zv::bench::medianOf(all), all.size(),
                    zv::bench::percentileOf(all, 0.9), *std::max_element(all.begin(), all.end()));
        // Of which the handler itself, before the signal's turn of the event loop.
        std::printf("video_state_handler_us: %.1f (median)\n", zv::bench::medianOf(stateTimes.handled));
    }

    const qint64 self = QCoreApplication::applicationPid();
    zv::test::waitUntil([self] { return zv::test::webRenderers(self).isEmpty(); }, 60s);
    zv::test::spin(1000);
    std::printf("rss_mb_after_close: %.1f\n", processTreeMb());
    // What stays: the browser side in this process and the zygotes WebEngine keeps for later pages.
    std::printf("rss_mb_after_close_children: %.1f\n", processTreeMb() - double(zv::test::residentBytesOf(self)) / (1024 * 1024));
    return 0;
}
