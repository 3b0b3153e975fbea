/*
 * Runs the multi-view screen's controller on real libmpv engines that play paced streams from a
 * loopback server and draw into small software surfaces. The overridden factory records each
 * engine with its configuration and surface, in order of creation, so index 0 is the left pane and
 * index 1 the right one. The overridden picker hands out channels that a test has queued. Tests
 * then read the sound from mpv's own volume property and the streams from the server's logs,
 * polling with time limits because playback runs in real time. On the way out the screen goes
 * first, then the engines are waited for, and the surfaces go last.
 */
#include "state/app_scope_fixture.h"

#include "features/player/multi_view_screen.h"
#include "player/mpv_player_engine.h"
#include "player/mpv_software_surface.h"
#include "player/player_services.h"
#include "state/preference_switches.h"
#include "support/player_items.h"
#include "support/test_media.h"

#include <QPointer>

namespace zv::test {
namespace {

using namespace std::chrono;

// A real engine that counts the opens asked of it: the stand-in's connection counts also grow
// when libmpv reconnects a stream on its own, as it may on a loaded machine.
class CountedEngine : public MpvPlayerEngine
{
public:
    using MpvPlayerEngine::MpvPlayerEngine;
    // Counted before it is forwarded, so an open that goes on to fail counts too.
    QCoro::Task<void> open(OpenRequest request) override
    {
        ++opens;
        return MpvPlayerEngine::open(std::move(request));
    }
    int opens = 0;
};

// The multi-view screen's controller on real libmpv engines, each drawing headless, against
// paced loopback channels: the red-over-blue pattern on the left, green and a second pattern
// to pick for the right, and one the stand-in answers with 404.
class MultiViewScreenTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        // Stops the set-up before the base class has run, which is why the tear-down looks for the
        // container before it waits for engines.
        ASSERT_TRUE(m_media.ok()) << "ffmpeg could not make the test media";
        AppScopeTest::SetUp();
        m_left = serve(QStringLiteral("/live/u/p/1.ts"), m_media.patternLiveTs, m_media.patternLiveTsBytesPerSecond);
        m_green = serve(QStringLiteral("/live/u/p/2.ts"), m_media.greenLiveTs, m_media.greenLiveTsBytesPerSecond);
        m_other = serve(QStringLiteral("/live/u/p/3.ts"), m_media.patternLiveTs, m_media.patternLiveTsBytesPerSecond);
        StandInChannel missing;
        missing.status = 404;
        m_missing = serveLive(m_server, QStringLiteral("/live/u/p/4.ts"), missing);
    }
    void TearDown() override
    {
        m_screen.reset();
        if (m_container)
            runTask(multiViewEnginesReleased(), 15s);
        m_surfaces.clear();
        AppScopeTest::TearDown();
    }

    std::vector<Override> extraOverrides() override
    {
        return {
            playerEngineFactoryProvider.overrideWithValue(
                PlayerEngineFactory([this](const MpvPlayerEngine::Config &config) -> std::unique_ptr<LiveSupervisable> {
                    // The three lists grow together, so one index finds an engine's configuration,
                    // its surface and the engine itself. The caller owns the engine; the test
                    // keeps only a guarded pointer.
                    m_configs.append(config);
                    auto engine = std::make_unique<CountedEngine>(config);
                    m_surfaces.push_back(std::make_unique<MpvSoftwareSurface>(*engine, QSize(160, 120)));
                    m_engines.append(engine.get());
                    return engine;
                })),
            secondChannelPickerProvider.overrideWithValue(SecondChannelPicker(
                [this](QObject *, ProviderContainer &, Playable left, QList<Playable> channels)
                    -> QCoro::Task<std::optional<Playable>> {
                    m_pickedFor.append(left.url);
                    m_pickedAmong = channels.size();
                    // An empty queue plays the user who closes the picker without choosing.
                    if (m_picks.isEmpty())
                        co_return std::nullopt;
                    co_return m_picks.takeFirst();
                })),
        };
    }

    std::shared_ptr<const LiveChannelLog> serve(const QString &path, const QString &file, double bytesPerSecond)
    {
        StandInChannel channel;
        channel.file = file;
        channel.pacedBytesPerSecond = bytesPerSecond;
        return serveLive(m_server, path, channel);
    }

    Playable channel(int id) const
    {
        // The id ties everything together: channel(2) plays /live/u/p/2.ts, has the content id 2
        // and is titled Channel 2.
        Playable item = liveItem(m_server.url(QStringLiteral("/live/u/p/%1.ts").arg(id)).toString());
        item.contentId = QString::number(id);
        item.title = QStringLiteral("Channel %1").arg(id);
        return item;
    }

    void openScreen()
    {
        m_screen = std::make_unique<MultiViewScreenController>();
        // The list holds only channels 1 and 2. Channels 3 and 4 can still be picked, as the
        // scripted picker does not check its answer against the list.
        m_screen->setArgs(channel(1), {channel(1), channel(2)});
        m_screen->attach(c());
        ASSERT_TRUE(m_screen->left()->engine());
    }

    // Adds (or changes) the right pane's channel and waits for the pick to be played.
    void pickRight(int id)
    {
        // Queued before the task starts, or the picker would find nothing and the pick would count
        // as given up.
        m_picks.append(channel(id));
        runTask(m_screen->addOrChangeBTask(), 20s);
    }

    static std::optional<double> volumeOf(PlayerEngine *engine)
    {
        auto *mpv = qobject_cast<MpvPlayerEngine *>(engine);
        const std::optional<QString> text = mpv ? mpv->propertyText(QStringLiteral("volume")) : std::nullopt;
        // Stays false when there is no engine, it is not an mpv one, or the property gives no
        // number. The result is then empty and equals no volume, so a pane without an engine is
        // not mistaken for a silent one at 0.
        bool ok = false;
        const double value = text ? text->toDouble(&ok) : 0;
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    bool volumesAre(double left, double right)
    {
        // Both panes must match in the same poll, so a moment in which only one has switched does
        // not pass.
        return waitUntil([&] {
            return volumeOf(m_screen->left()->engine()) == left && volumeOf(m_screen->right()->engine()) == right;
        }, 10s);
    }

    const TestMedia &m_media = TestMedia::shared();
    StandInServer m_server;
    std::shared_ptr<const LiveChannelLog> m_left, m_green, m_other, m_missing;
    QList<MpvPlayerEngine::Config> m_configs;
    // These turn null when an engine is destroyed, which lets the last test see that both are
    // gone.
    QList<QPointer<CountedEngine>> m_engines;
    std::vector<std::unique_ptr<MpvSoftwareSurface>> m_surfaces;
    QList<Playable> m_picks;
    QStringList m_pickedFor;
    int m_pickedAmong = 0;
    std::unique_ptr<MultiViewScreenController> m_screen;
};

TEST_F(MultiViewScreenTest, TheSecondChannelTakesTheSoundAndAChipGivesItBack)
{
    openScreen();
    ASSERT_TRUE(waitUntil([&] { return m_surfaces[0]->framesRendered() > 0; }, 60s)) << "the left channel plays";
    EXPECT_FALSE(m_screen->right()->engine()) << "the add panel until a channel is picked";
    EXPECT_TRUE(m_screen->left()->soundOn());
    EXPECT_EQ(m_configs[0].isLive, true);
    EXPECT_EQ(m_configs[0].desktop, true);
    // The expected value follows the preference in the scope instead of being fixed to one of the
    // two.
    EXPECT_EQ(m_configs[0].hwdec, c().read(hardwareDecodingProvider) ? QStringLiteral("auto-safe") : QStringLiteral("no"));

    pickRight(2);
    EXPECT_EQ(m_pickedFor, QStringList{channel(1).url});
    EXPECT_EQ(m_pickedAmong, 2);
    EXPECT_EQ(m_screen->right()->title(), QStringLiteral("Channel 2"));
    ASSERT_TRUE(volumesAre(0, 100));
    EXPECT_EQ(m_screen->active(), 1);
    EXPECT_FALSE(m_screen->left()->soundOn());
    EXPECT_TRUE(m_screen->right()->soundOn());
    ASSERT_TRUE(waitUntil([&] { return m_surfaces[1]->framesRendered() > 0; }, 60s)) << "both channels play";
    EXPECT_EQ(m_engines[0]->opens, 1) << "adding the right pane leaves the left one playing";
    EXPECT_EQ(m_engines[1]->opens, 1);
    EXPECT_GE(m_green->connections(), 1);

    // Only the sound moves; it is read back from the engines, not just from the panes' flags.
    m_screen->setActive(0);
    EXPECT_TRUE(volumesAre(100, 0));
    EXPECT_TRUE(m_screen->left()->soundOn());

    // A pick given up leaves the right pane as it was.
    runTask(m_screen->addOrChangeBTask());
    EXPECT_EQ(m_screen->right()->title(), QStringLiteral("Channel 2"));
    EXPECT_EQ(m_engines[1]->opens, 1);
    EXPECT_EQ(m_screen->active(), 0);
}

TEST_F(MultiViewScreenTest, AFailedChannelShowsItsLayerAndRetryAsksForThatChannelAlone)
{
    openScreen();
    pickRight(4);
    ASSERT_TRUE(waitUntil([&] { return m_screen->right()->hasError(); }, 30s));
    EXPECT_FALSE(m_screen->left()->hasError());
    // The pick gave the sound to the right pane although its channel failed. It is handed back
    // here, so that the end of the test can show that a retry does not take it again.
    m_screen->setActive(0);
    ASSERT_TRUE(volumesAre(100, 0));

    const int leftOpens = m_engines[0]->opens;
    const int missingAsked = m_missing->connections();
    // A QCoro task runs up to its first suspension when it is called, so the layer can be checked
    // before the task is waited for.
    auto retrying = m_screen->retryTask(1);
    EXPECT_FALSE(m_screen->right()->hasError()) << "the layer goes at once";
    runTask(std::move(retrying), 20s);
    EXPECT_TRUE(waitUntil([&] { return m_missing->connections() > missingAsked; }, 10s)) << "the failed channel is asked again";
    EXPECT_TRUE(waitUntil([&] { return m_screen->right()->hasError(); }, 30s)) << "and fails again";
    EXPECT_EQ(m_engines[0]->opens, leftOpens) << "the left channel is not opened again";
    EXPECT_TRUE(volumesAre(100, 0)) << "the retried pane stays silent while the left one sounds";
}

TEST_F(MultiViewScreenTest, ChangingTheRightChannelKeepsItsEngineAndClosingDisposesBoth)
{
    openScreen();
    pickRight(2);
    ASSERT_TRUE(volumesAre(0, 100));
    // Kept only for comparison: the same address after the next pick, with still two engines in
    // the list, means the pane reused its engine.
    PlayerEngine *right = m_screen->right()->engine();
    m_screen->setActive(0);
    ASSERT_TRUE(volumesAre(100, 0));

    pickRight(3);
    EXPECT_EQ(m_screen->right()->engine(), right);
    EXPECT_EQ(m_engines.size(), 2) << "no engine is made for a change";
    EXPECT_EQ(m_screen->right()->title(), QStringLiteral("Channel 3"));
    // The left pane had the sound before this pick, so a change of channel takes it over just as
    // the first pick does.
    EXPECT_TRUE(volumesAre(0, 100));
    ASSERT_TRUE(waitUntil([&] { return m_other->connections() >= 1; }, 10s));

    m_screen.reset();
    // Dropping the controller does not have to mean that its engines are already gone, so their
    // release is awaited before the pointers and the server's logs are looked at.
    runTask(multiViewEnginesReleased(), 15s);
    EXPECT_TRUE(waitUntil([&] { return m_engines[0].isNull() && m_engines[1].isNull(); }));
    EXPECT_TRUE(waitUntil([&] {
        // Goes through every connection served for the three channels used here, including any
        // that libmpv made again on its own; one still running keeps the wait going.
        for (const auto &log : {m_left, m_green, m_other})
            for (const auto &served : log->served())
                if (!served.ended)
                    return false;
        return true;
    }, 10s)) << "every stream is closed";
}

} // namespace
} // namespace zv::test
