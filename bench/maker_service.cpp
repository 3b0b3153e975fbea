// The maker's service client against its loopback stand-in:
// - pooled_epg_ms: median of 10 pooled-guide calls for 120 channels over 48 hours (5,760
//   programmes, about 1 MB of JSON), from the call to the decoded answer;
// - pooled_epg_ui_gap_ms: the UI loop's longest gap between 5 ms ticks while those calls run;
// - pooled_epg_decode_ms: median of 10 decodes of that answer alone, off the event loop;
// - logos_400_ms: median of 10 logo calls for 400 channels, from the call to the logo map;
// - playlist_status_ms: median of 10 playlist-status calls, the cost of any one small call.

#include "bench_panel.h"

#include "core/crash/maker_service_base.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/device/device_repository.h"
#include "data/repositories/zelvonet_repository.h"
#include "data/sources/zelvonet_api.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

using namespace zv;

namespace {

constexpr int kRuns = 10;
constexpr int kGuideChannels = 120;
constexpr int kGuideHours = 48;
constexpr int kLogoChannels = 400;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    test::MakerServiceStandIn service;
    setMakerServiceBase(service.base());

    SecureStore secure(std::make_unique<MemorySecureBackend>());
    auto devices = std::make_shared<DeviceRepository>(secure);
    auto api = std::make_shared<ZelvonetApi>();
    ZelvonetRepository repository(api, devices, nullptr, &secure);
    const LinkInfo link = test::runTask(repository.ensureRegistered());
    if (link.deviceKey.isEmpty()) {
        std::fprintf(stderr, "no key from the stand-in\n");
        return 1;
    }

    QJsonArray channels;
    for (int i = 0; i < kGuideChannels; ++i)
        channels.append(QJsonObject{{QStringLiteral("sid"), QString::number(1000 + i)},
                                    {QStringLiteral("id"), QStringLiteral("channel%1.bench").arg(i)},
                                    {QStringLiteral("name"), QStringLiteral("Bench Channel %1").arg(i)}});
    QList<ChannelLogoQuery> logoChannels;
    for (int i = 0; i < kLogoChannels; ++i)
        logoChannels.append(ChannelLogoQuery{QStringLiteral("Logo%1.bench").arg(i), QStringLiteral("key %1").arg(i),
                                             QStringLiteral("Logo Channel %1").arg(i)});

    // One warm-up of each, so the connection and the stand-in's first answer are not timed.
    test::runTask(repository.pooledEpg(link.deviceId, link.deviceKey, channels, kGuideHours));
    test::runTask(api->channelLogos(logoChannels));

    QList<double> guideMs;
    int programmes = 0;
    bench::UiStallMeter ui(5);
    ui.start();
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<PooledChannelGuide> guides =
            test::runTask(repository.pooledEpg(link.deviceId, link.deviceKey, channels, kGuideHours));
        guideMs.append(double(timer.nsecsElapsed()) / 1e6);
        programmes = 0;
        for (const PooledChannelGuide &guide : guides)
            programmes += int(guide.programmes.size());
    }
    ui.stop();

    QList<double> logoMs;
    qsizetype logos = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<ChannelLogoMap> found = test::runTask(api->channelLogos(logoChannels));
        logoMs.append(double(timer.nsecsElapsed()) / 1e6);
        logos = found ? found->size() : -1;
    }

    // One small call, the floor every call above stands on.
    QList<double> statusMs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        test::runTask(repository.playlistStatus());
        statusMs.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("playlist_status_ms: %.2f\n", median(statusMs));

    const QList<test::ServiceCall> guideCalls = service.calls(QStringLiteral("epg"));
    std::printf("pooled_epg_programmes: %d\n", programmes);
    std::printf("pooled_epg_answer_bytes: %lld\n", guideCalls.isEmpty() ? 0LL : (long long)guideCalls.last().answer.size());
    std::printf("pooled_epg_ms: %.2f\n", median(guideMs));
    std::printf("pooled_epg_ui_gap_ms: %.2f\n", ui.maxMs());
    // The decode alone, as the worker runs it, of the stand-in's last answer.
    QList<double> decodeMs;
    const QByteArray answer = guideCalls.isEmpty() ? QByteArray() : guideCalls.last().answer;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<PooledChannelGuide> decoded = ZelvonetApi::pooledGuideFrom(answer);
        decodeMs.append(double(timer.nsecsElapsed()) / 1e6);
        if (decoded.size() != kGuideChannels)
            return 1;
    }
    std::printf("pooled_epg_decode_ms: %.2f\n", median(decodeMs));
    std::printf("logos_found: %lld\n", (long long)logos);
    std::printf("logos_400_ms: %.2f\n", median(logoMs));
    setMakerServiceBase(QUrl());
    return programmes == kGuideChannels * kGuideHours && logos == kLogoChannels ? 0 : 1;
}
