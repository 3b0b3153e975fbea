#include "features/player/player_session_fixture.h"

#include "features/cast/cast_routes.h"
#include "features/cast/cast_sheet_controller.h"
#include "features/player/player_screen_controller.h"
#include "support/run_task.h"

#include <QUrl>

namespace zv::test {
namespace {

using namespace std::chrono;

class CastingFocus final : public PlayerFocusSeat
{
public:
    QString focused() const override { return QStringLiteral("playerSurface"); }
    bool focus(const QString &) override { return true; }
};

// A 60-minute programme from 20:15 UTC on channel 4711, played from the panel's archive.
Playable castCatchupProgramme()
{
    CatchupSlice slice;
    slice.server = QStringLiteral("http://panel.example");
    slice.username = QStringLiteral("panel_user");
    slice.password = QStringLiteral("panel_pass");
    slice.streamId = QStringLiteral("4711");
    slice.start = QStringLiteral("2024-03-05 20:15:00");
    slice.minutes = 60;
    Playable item;
    item.url = QStringLiteral("http://panel.example/timeshift/panel_user/panel_pass/60/2024-03-05:20-15/4711.ts");
    item.title = QStringLiteral("Evening News");
    item.kind = PlayKind::vod;
    item.subtitle = QStringLiteral("News 24");
    item.durationSeconds = 3600;
    item.catchup = slice;
    return item;
}

// The player page's controller on the fake engine and clock; the cast sheet's view is the
// test's, which sees the sheet's controller and the item it was given.
class PlayerCastingTest : public PlayerSessionTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        auto overrides = PlayerSessionTest::extraOverrides();
        overrides.push_back(castSheetClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        overrides.push_back(castSheetViewProvider.overrideWithValue(
            CastSheetView([this](QObject *, QPointer<CastSheetController> sheet) -> QCoro::Task<void> {
                offered.push_back(sheet->item());
                if (sheetAction) {
                    auto acting = sheetAction(sheet);
                    co_await acting;
                }
            })));
        return overrides;
    }

    void TearDown() override
    {
        m_controller.reset();
        PlayerSessionTest::TearDown();
    }

    void open(Playable item)
    {
        PlayerScreenArgs args;
        args.playable = std::move(item);
        m_controller = std::make_unique<PlayerScreenController>();
        m_controller->setFocusSeat(std::make_unique<CastingFocus>());
        m_controller->attach(c());
        m_controller->setLaunch(new PlayerLaunch(args, m_controller.get()));
        spin(5);
    }

    void runFor(std::int64_t ms)
    {
        for (std::int64_t done = 0; done < ms; done += 100) {
            m_clock.advanceMs(100);
            if (m_engine && screen().session()->engine() == m_engine)
                m_engine->advance(100ms);
        }
        spin(5);
    }

    // The cast button, then the sheet as sheetAction plays it.
    void castAndWait()
    {
        auto casting = screen().onCast();
        ASSERT_TRUE(waitUntil([&] { return casting.isReady(); }));
        spin(5);
    }

    PlayerScreenController &screen() { return *m_controller; }
    PlayerSession &session() { return *m_controller->session(); }

    std::vector<CastSheetController::Item> offered;
    std::function<QCoro::Task<void>(QPointer<CastSheetController>)> sheetAction;
    std::unique_ptr<PlayerScreenController> m_controller;
};

TEST_F(PlayerCastingTest, TheSheetIsOfferedWhereTheReceiverShouldStart)
{
    struct Case
    {
        const char *name;
        Playable item;
        std::optional<Duration> engineAt; // none: where playback got to by itself
        Duration offered;
        Duration resumedAt;
    };
    Playable film = filmItem();
    Playable filmFrom25 = filmItem();
    filmFrom25.startAt = 25min;
    const Case cases[] = {
        {"live: from the edge", liveItem(), std::nullopt, 0s, 0s},
        {"a film the engine places", film, 10min, 10min, 10min},
        {"a film whose engine still says zero", filmFrom25, 0s, 25min, 25min},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        offered.clear();
        open(k.item);
        runFor(2'000);
        if (k.engineAt)
            m_engine->setPosition(*k.engineAt);
        const qsizetype opensBefore = m_engine->opens().size();
        const int stopsBefore = m_engine->stops();
        castAndWait();
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].startAt, k.offered);
        EXPECT_EQ(offered[0].url, k.item.url);
        EXPECT_EQ(offered[0].live, k.item.kind == PlayKind::live);
        // Dismissed: stopped for the sheet, then back here where it was, with no notice.
        EXPECT_EQ(m_engine->stops(), stopsBefore + 1);
        ASSERT_EQ(m_engine->opens().size(), opensBefore + 1);
        EXPECT_EQ(m_engine->opens().last().url, k.item.url);
        EXPECT_EQ(m_engine->opens().last().start, k.resumedAt);
        EXPECT_FALSE(session().stoppedForCast());
        EXPECT_FALSE(session().casting());
        EXPECT_TRUE(m_page.snacks.isEmpty());
        m_controller.reset();
        spin(5);
    }
}

TEST_F(PlayerCastingTest, CatchUpIsOfferedFromItsSliceAndResumesOnARebuiltOne)
{
    open(castCatchupProgramme());
    runFor(2'000);
    m_engine->setPosition(10min);
    castAndWait();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].startAt, 0s);
    EXPECT_EQ(offered[0].url, castCatchupProgramme().url);
    // The slice now starts at 20:25, ten minutes in, and the engine opens at its beginning.
    ASSERT_FALSE(m_engine->opens().isEmpty());
    EXPECT_EQ(QUrl(m_engine->opens().last().url).path(),
              QStringLiteral("/timeshift/panel_user/panel_pass/50/2024-03-05:20-25/4711.ts"));
    EXPECT_EQ(m_engine->opens().last().start, 0s);
    EXPECT_TRUE(m_page.snacks.isEmpty());
}

TEST_F(PlayerCastingTest, ItemsNoReceiverCanReachHaveNoCastButton)
{
    struct Case
    {
        const char *name;
        QString url;
        bool shown;
    };
    const Case cases[] = {
        {"a panel's channel", QStringLiteral("https://panel.example/live/u/p/7.ts"), true},
        {"the recorder's relay", QStringLiteral("http://127.0.0.1:38211/relay/3.ts"), false},
        {"the relay by name", QStringLiteral("http://localhost:38211/relay/3.ts"), false},
        {"a local file", QStringLiteral("/home/viewer/Videos/holiday.mkv"), false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        open(liveItem(k.url));
        EXPECT_EQ(screen().castShown(), k.shown);
        if (!k.shown) {
            castAndWait();
            EXPECT_TRUE(offered.empty());
        }
        m_controller.reset();
        spin(5);
    }
}

} // namespace
} // namespace zv::test
