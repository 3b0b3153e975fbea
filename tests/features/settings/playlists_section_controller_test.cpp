#include "features/settings/playlists_section_controller.h"

#include "../../state/app_scope_fixture.h"

#include "core/i18n/app_strings.h"
#include "data/database/sql_connection.h"

#include <QSignalSpy>

#include <algorithm>
#include <deque>
#include <iterator>

namespace zv::test {
namespace {

QString english(const QString &key)
{
    return AppStrings::translate(QStringLiteral("en"), key);
}

TEST(RemoveFromDeviceWarning, ListsOnlyWhatIsSaved)
{
    EXPECT_EQ(removeFromDeviceWarning(english, 0, 0, 0, 0, 0, 0), english(QStringLiteral("remove_this_device_nothing")));
    const QString body = removeFromDeviceWarning(english, 0, 0, 3, 2, 1, 0);
    EXPECT_EQ(body, english(QStringLiteral("remove_this_device_warning")) + QStringLiteral("\n\n3 favourites\n2 items across 1 groups\n\n")
                        + english(QStringLiteral("remove_this_device_keeps")));
}

TEST(PlaylistRowRules, ExpiryToneMenuAndPinDigits)
{
    constexpr qint64 nowMs = 1'700'000'000'000;
    constexpr qint64 day = 86'400;
    struct Case
    {
        qint64 inDays;
        ExpiryTone tone;
    };
    for (const Case &c : {Case{30, ExpiryTone::amber}, Case{31, ExpiryTone::secondary}, Case{-1, ExpiryTone::red}}) {
        const PlaylistExpiry expiry = describePlaylistExpiry(nowMs / 1000 + c.inDays * day, nowMs);
        EXPECT_EQ(expiryToneOf(expiry), c.tone) << c.inDays;
    }
    EXPECT_EQ(playlistMenuActions(true), (QStringList{QStringLiteral("edit"), QStringLiteral("remove_here"), QStringLiteral("delete")}));
    EXPECT_EQ(playlistMenuActions(false).first(), QStringLiteral("activate"));
    EXPECT_EQ(pinDigits(QStringLiteral("1a2b")), QStringLiteral("12"));
}

TEST(PlaylistPinPacing, WaitsClimbFromThirtySecondsToAnHourForThatPlaylistOnly)
{
    FakeClock clock;
    PlaylistPinPacing pacing;
    const QString locked = QStringLiteral("zelvonet-1"), other = QStringLiteral("zelvonet-2");
    // The wait after each wrong answer; each is waited out before the next.
    constexpr qint64 minute = 60'000;
    const qint64 waits[] = {0, 0, 30'000, minute, 5 * minute, 15 * minute, 60 * minute, 60 * minute};
    for (int wrong = 1; wrong <= int(std::size(waits)); ++wrong) {
        pacing.recordWrong(locked, clock);
        const qint64 wait = waits[wrong - 1];
        EXPECT_EQ(pacing.waitMs(locked, clock), wait) << wrong;
        EXPECT_EQ(pacing.waitMs(other, clock), 0) << wrong;
        clock.advanceMs(std::max<qint64>(wait - 1, 0));
        EXPECT_EQ(pacing.waitMs(locked, clock), wait > 0 ? 1 : 0) << wrong;
        clock.advanceMs(1);
        EXPECT_EQ(pacing.waitMs(locked, clock), 0) << wrong;
    }
    // The other playlist starts its own count; a right answer starts the first one afresh.
    for (int wrong = 0; wrong < 3; ++wrong)
        pacing.recordWrong(other, clock);
    EXPECT_EQ(pacing.waitMs(other, clock), 30'000);
    pacing.recordRight(locked);
    pacing.recordWrong(locked, clock);
    EXPECT_EQ(pacing.waitMs(locked, clock), 0);
    EXPECT_EQ(pacing.waitMs(other, clock), 30'000);
}

class PlaylistsSectionTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        addRow(QStringLiteral("local"), true, 0);
        addRow(QStringLiteral("zelvonet-7"), false, 1, QStringLiteral("http://h.example"), QStringLiteral("m3u"));
        m_page = std::make_unique<PlaylistsSectionController>();
        m_page->setClock(&m_clock);
        m_page->setPinPacing(&m_pacing);
        // Only the account playlist is protected, by "12".
        m_page->setPinCheck([this](QString playlistId, std::optional<QString> pin) {
            if (!playlistId.startsWith(QStringLiteral("zelvonet-")))
                return detail::readyTask<PlaylistPinAnswer>(PlaylistPinAnswer::ok);
            m_sent << pin.value_or(QStringLiteral("<none>"));
            const PlaylistPinAnswer answer = pin && *pin == QStringLiteral("12") ? PlaylistPinAnswer::ok : PlaylistPinAnswer::wrongPin;
            return detail::readyTask<PlaylistPinAnswer>(answer);
        });
        m_page->setPinDialog([this](QString error, int wait) {
            m_dialogs << error + QLatin1Char('|') + QString::number(wait);
            std::optional<QString> typed;
            if (!m_typed.empty()) {
                typed = m_typed.front();
                m_typed.pop_front();
            }
            return detail::readyTask<std::optional<QString>>(typed);
        });
        m_page->setConfirm([this](QString title, QString) {
            m_confirms << title;
            return detail::readyTask<bool>(true);
        });
        m_page->attach(c());
        ASSERT_TRUE(waitUntil([&] { return m_page->rows().size() == 2; }));
    }
    void TearDown() override
    {
        m_page.reset();
        AppScopeTest::TearDown();
    }

    FakeClock m_clock;
    PlaylistPinPacing m_pacing;
    std::unique_ptr<PlaylistsSectionController> m_page;
    QStringList m_sent, m_dialogs, m_confirms;
    std::deque<QString> m_typed;
};

TEST_F(PlaylistsSectionTest, TheActiveRowNamesItselfAndHasNoSetActive)
{
    const QVariantMap active = m_page->rows().at(0).toMap();
    EXPECT_EQ(active.value(QStringLiteral("subtitle")).toString(), QStringLiteral("XTREAM · Active"));
    EXPECT_FALSE(active.value(QStringLiteral("actions")).toStringList().contains(QStringLiteral("activate")));
    const QVariantMap other = m_page->rows().at(1).toMap();
    EXPECT_EQ(other.value(QStringLiteral("subtitle")).toString(), QStringLiteral("M3U"));
    EXPECT_TRUE(other.value(QStringLiteral("actions")).toStringList().contains(QStringLiteral("activate")));
}

TEST_F(PlaylistsSectionTest, AWrongPinAsksAgainOnceAndTheRightOneOpensTheEdit)
{
    QSignalSpy edits(m_page.get(), &PlaylistsSectionController::editRequested);
    m_typed = {QStringLiteral("9999"), QStringLiteral("1a2b")};
    runTask(m_page->runAction(QStringLiteral("zelvonet-7"), QStringLiteral("edit")));
    EXPECT_EQ(m_sent, (QStringList{QStringLiteral("<none>"), QStringLiteral("9999"), QStringLiteral("12")}));
    EXPECT_EQ(m_dialogs, (QStringList{QStringLiteral("|0"), QStringLiteral("Wrong PIN. Try again.|0")}));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0].at(0).toString(), QStringLiteral("zelvonet-7"));
    EXPECT_EQ(edits[0].at(1).toString(), QStringLiteral("12"));
}

TEST_F(PlaylistsSectionTest, AFourthTryWaitsThirtySeconds)
{
    QSignalSpy edits(m_page.get(), &PlaylistsSectionController::editRequested);
    m_typed = {QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("3333"), QStringLiteral("12")};
    bool done = false;
    [](auto task, bool &finished) -> QCoro::Task<void> {
        co_await std::move(task);
        finished = true;
    }(m_page->runAction(QStringLiteral("zelvonet-7"), QStringLiteral("edit")), done);

    ASSERT_TRUE(waitUntil([&] { return m_sent.size() == 4 && m_clock.pendingSleeps() == 1; }));
    EXPECT_EQ(m_dialogs.last(), QStringLiteral("Wrong PIN. Try again.|30"));
    m_clock.advanceMs(29'000);
    spin(20);
    EXPECT_EQ(m_sent.size(), 4);
    m_clock.advanceMs(1'000);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(m_sent.last(), QStringLiteral("12"));
    EXPECT_EQ(edits.size(), 1);
}

TEST_F(PlaylistsSectionTest, CancellingThePinAbandonsTheActionQuietly)
{
    QSignalSpy notices(m_page.get(), &PlaylistsSectionController::notice);
    runTask(m_page->runAction(QStringLiteral("zelvonet-7"), QStringLiteral("delete")));
    EXPECT_TRUE(m_confirms.isEmpty());
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(m_page->rows().size(), 2);
}

TEST_F(PlaylistsSectionTest, APlaylistOfThisDeviceOnlyIsNotRemovedHere)
{
    QSignalSpy notices(m_page.get(), &PlaylistsSectionController::notice);
    runTask(m_page->runAction(QStringLiteral("local"), QStringLiteral("remove_here")));
    EXPECT_EQ(m_confirms, QStringList{QStringLiteral("Remove “local” from this device?")});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].at(0).toString(), english(QStringLiteral("remove_this_device_failed")));
    EXPECT_TRUE(runTask(db().playlistById(QStringLiteral("local"))).has_value());
}

TEST_F(PlaylistsSectionTest, AnAccountPlaylistSwitchedOffHereGoesAndActivatingRestarts)
{
    m_page->setEnableHere([](QString serverId, bool enabled) { return detail::readyTask<bool>(serverId == QStringLiteral("7") && !enabled); });
    m_typed = {QStringLiteral("12")};
    runTask(m_page->runAction(QStringLiteral("zelvonet-7"), QStringLiteral("remove_here")));
    EXPECT_FALSE(runTask(db().playlistById(QStringLiteral("zelvonet-7"))).has_value());

    addRow(QStringLiteral("third"), false, 2);
    QSignalSpy restarts(m_page.get(), &PlaylistsSectionController::restartRequested);
    runTask(m_page->runAction(QStringLiteral("third"), QStringLiteral("activate")));
    EXPECT_EQ(restarts.size(), 1);
    EXPECT_TRUE(runTask(db().playlistById(QStringLiteral("third")))->isActive);
}

} // namespace
} // namespace zv::test
