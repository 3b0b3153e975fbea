#include "state/live/live_lists_fixture.h"

#include "features/friends/friends_routes.h"
#include "features/live/live_context_sheets.h"

#include "core/navigation/navigator.h"
#include "features/shell/shell_routes.h"
#include "state/hidden_content_sets.h"
#include "state/hidden_sync.h"
#include "state/memory_services.h"
#include "state/recording_lines.h"
#include "support/root_navigator_scene.h"
#include "widgets/snack_bar.h"

#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv::test {
namespace {

using SheetAction = ContextSheetRow::Action;

// An empty playlist or category id leaves the field unset rather than set to an empty string. The
// two are different inputs for the sheets, so a test that needs an empty value has to fill
// LiveChannelFields itself.
LiveChannel sheetChannel(const QString &streamId, const QString &name, const QString &playlistId = {},
                         const QString &categoryId = {}, bool adult = false)
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = name;
    fields.isAdult = adult;
    fields.streamIcon = QStringLiteral("http://logos.example/") + streamId + QStringLiteral(".png");
    if (!playlistId.isEmpty())
        fields.playlistId = playlistId;
    if (!categoryId.isEmpty())
        fields.categoryId = categoryId;
    return LiveChannel(fields);
}

ActiveRecording runningRecording(qint64 id, const QString &title)
{
    ActiveRecording recording;
    recording.id = id;
    // The channel id is derived so that it differs from the channels under test: recording 1 runs
    // on "10" and recording 2 on "20", while the sheets are opened for "5" or "11".
    recording.channelId = QString::number(id * 10);
    recording.title = title;
    return recording;
}

QList<SheetAction> actionsOf(const QList<ContextSheetRow> &rows)
{
    QList<SheetAction> actions;
    for (const ContextSheetRow &row : rows)
        actions.append(row.action);
    return actions;
}

// Finds the first row with the action, or -1 when the sheet does not offer it. Stop rows push the
// others down, so callers look an index up on the sheet they are about to run instead of using a
// fixed number.
int sheetRowOf(const ContextSheetStateBase &sheet, SheetAction action)
{
    for (qsizetype i = 0; i < sheet.rows().size(); ++i)
        if (sheet.rows().at(i).action == action)
            return int(i);
    return -1;
}

// Compares the whole action list per case, so both a missing row and a wrong order fail. Stop rows
// come first, one per recording even if it runs on another channel; schedule needs canRecord;
// add-to-group needs a playlist id.
TEST(LiveContextSheetRows, TheChannelSheetOffersWhatTheChannelAndTheRecorderAllow)
{
    const LiveChannel ofPlaylist = sheetChannel(QStringLiteral("5"), QStringLiteral("Five"), QStringLiteral("p"));
    const LiveChannel withoutPlaylist = sheetChannel(QStringLiteral("5"), QStringLiteral("Five"));
    const QList<ActiveRecording> two{runningRecording(1, QStringLiteral("Morning news")), runningRecording(2, QStringLiteral("Derby"))};
    struct Case
    {
        const char *name;
        LiveChannel channel;
        QList<ActiveRecording> recordings;
        bool favourite;
        bool canRecord;
        QList<SheetAction> actions;
        bool favouriteEnabled;
    };
    const QList<Case> cases{
        {"a playlist's channel", ofPlaylist, {}, false, false,
         {SheetAction::favourite, SheetAction::addToGroup, SheetAction::share, SheetAction::guide, SheetAction::hide}, true},
        {"two recordings run elsewhere", ofPlaylist, two, false, false,
         {SheetAction::stopRecording, SheetAction::stopRecording, SheetAction::favourite, SheetAction::addToGroup, SheetAction::share, SheetAction::guide,
          SheetAction::hide},
         true},
        {"recording can be offered", ofPlaylist, {}, true, true,
         {SheetAction::favourite, SheetAction::schedule, SheetAction::addToGroup, SheetAction::share, SheetAction::guide, SheetAction::hide}, true},
        {"no playlist id", withoutPlaylist, {}, false, false, {SheetAction::favourite, SheetAction::share, SheetAction::guide, SheetAction::hide}, false},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        const QList<ContextSheetRow> rows = channelSheetRows(tc.channel, tc.recordings, tc.favourite, tc.canRecord);
        EXPECT_EQ(actionsOf(rows), tc.actions);
        // The favourite row follows the stop rows, so its index equals the number of recordings: 0
        // with none running, 2 with two. It stays in the list without a playlist id, but disabled.
        const ContextSheetRow &favourite = rows.at(tc.recordings.size());
        EXPECT_EQ(favourite.enabled, tc.favouriteEnabled);
        EXPECT_EQ(favourite.textKey, tc.favourite ? QStringLiteral("remove_from_favourites") : QStringLiteral("add_to_favourites"));
        EXPECT_EQ(favourite.icon, tc.favourite ? QStringLiteral("favorite") : QStringLiteral("favorite_border"));
        for (qsizetype i = 0; i < tc.recordings.size(); ++i) {
            EXPECT_EQ(rows.at(i).detail, tc.recordings.at(i).title);
            // The row carries the entire recording, not just its title, so that the right one can
            // be stopped when several run.
            EXPECT_EQ(rows.at(i).recording, tc.recordings.at(i));
        }
        // Hide comes last in all the cases.
        EXPECT_EQ(rows.last().subtitleKey, QStringLiteral("hide_channel_subtitle"));
    }
}

// A result means the hide goes to that playlist's own stored list; no result means the active set.
// A missing or empty playlist id and the active id itself give no result. "q" over "p" gives "q",
// and so does "q" when no playlist is active.
TEST(LiveContextSheetRows, OnlyAChannelOfAnotherPlaylistIsHiddenOnItsOwnLine)
{
    const struct
    {
        std::optional<QString> channel;
        const char *active;
        std::optional<QString> ownLine;
    } cases[] = {
        {std::nullopt, "p", std::nullopt},
        {QString(), "p", std::nullopt},
        {QStringLiteral("p"), "p", std::nullopt},
        {QStringLiteral("q"), "p", QStringLiteral("q")},
        {QStringLiteral("q"), "", QStringLiteral("q")},
    };
    for (const auto &tc : cases)
        EXPECT_EQ(liveHideOwnLine(tc.channel, QLatin1String(tc.active)), tc.ownLine)
            << tc.channel.value_or(QStringLiteral("<none>")).toStdString() << " over " << tc.active;
}

// What the sheets handed on after closing.
struct SheetCalls
{
    QList<GroupItemRef> groups;
    QStringList notAvailable;
    QStringList guides;
    int hiddenSettings = 0;
    // Each pair is the text and how long it is shown, in milliseconds.
    QList<std::pair<QString, qint64>> notices;
    // What reached the player's snack bar itself.
    QList<std::pair<QString, qint64>> snacks;
};

// The stand-in panel as the active playlist "p" (categories Sports 10 and News 20), the hidden
// sets' stamps on the fixture's wall clock and their sync marks counted apart from the
// database's, and the follow-ups recorded.
class LiveContextSheets : public LiveListsTest
{
protected:
    // The listener counts sync marks from the signal given to the container. The panel's answers
    // are set before the panel is added, so the first load sees both categories and all three
    // channels: 11 and 12 in Sports, 21 in News.
    void SetUp() override
    {
        LiveListsTest::SetUp();
        m_sheetSync.setListener([this] { ++m_userMarks; });
        m_panel.setAnswer(QStringLiteral("get_live_categories"), {}, categoriesJson({{"10", "Sports"}, {"20", "News"}}));
        m_panel.setAnswer(QStringLiteral("get_live_streams"), {},
                          streamsJson({{"11", "Sports One", "10"}, {"12", "Sports Two", "10"}, {"21", "News One", "20"}}));
        addPanel();
        waitForActiveRepo();
    }

    std::vector<Override> liveExtraOverrides() override
    {
        // The callbacks hold their own copy of the shared pointer instead of the fixture, so the
        // recorder stays valid for as long as a callback exists.
        const std::shared_ptr<SheetCalls> calls = m_calls;
        LiveContextSheetFollowUps followUps;
        followUps.addToGroup = [calls](QObject *, GroupItemRef item) { calls->groups.append(item); };
        followUps.notAvailable = [calls](QObject *, QString key) { calls->notAvailable.append(key); };
        followUps.channelGuide = [calls](QObject *, LiveChannel channel) { calls->guides.append(channel.streamId()); };
        followUps.hiddenGroupsSettings = [calls](QObject *) { ++calls->hiddenSettings; };
        followUps.notice = [calls](QObject *, QString text, std::chrono::milliseconds shownFor) {
            calls->notices.append({text, qint64(shownFor.count())});
        };
        return {
            liveContextSheetFollowUpsProvider.overrideWithValue(followUps),
            playerSnackProvider.overrideWithValue(PlayerSnack([calls](QObject *, QString text, std::chrono::milliseconds shownFor) {
                calls->snacks.append({text, qint64(shownFor.count())});
            })),
            syncSignalProvider.overrideWithValue(&m_sheetSync),
            memoryClockProvider.overrideWithValue(static_cast<Clock *>(&m_wall)),
        };
    }

    // The close counter is connected before the sheet is attached, so no close request is missed.
    // m_closes adds up over all sheets of one test; a second sheet that closes therefore brings it
    // to 2.
    template<typename Sheet>
    std::unique_ptr<Sheet> attached(std::unique_ptr<Sheet> sheet)
    {
        QObject::connect(sheet.get(), &ContextSheetStateBase::closeRequested, [this] { ++m_closes; });
        sheet->attach(c());
        return sheet;
    }
    std::unique_ptr<ChannelContextSheetState> channelSheet(const LiveChannel &channel)
    {
        auto sheet = std::make_unique<ChannelContextSheetState>();
        // The subject is set before attach, so the sheet already knows its channel when it first
        // meets the container.
        sheet->setChannel(channel);
        return attached(std::move(sheet));
    }
    std::unique_ptr<CategoryContextSheetState> categorySheet(const QString &id, const QString &name)
    {
        auto sheet = std::make_unique<CategoryContextSheetState>();
        sheet->setCategory(Category(CategoryFields{id, name, std::nullopt}));
        return attached(std::move(sheet));
    }

    QStringList stored(const QString &key) const { return m_prefs->getStringList(key).value_or(QStringList{"<none>"}); }
    // The stamps are a JSON object from content id to time. A missing key parses as empty text and
    // yields an empty object, so contains() is simply false.
    QJsonObject stamps(const QString &key) const
    {
        return QJsonDocument::fromJson(m_prefs->getString(HiddenSync::stampKey(key)).value_or(QString()).toUtf8()).object();
    }
    std::string prefsFile()
    {
        // Pending changes are flushed first, so the bytes read are the current state. Comparing
        // two such reads shows that nothing at all was written, whichever key it would have been.
        m_prefs->flush();
        QFile file(m_prefs->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    SyncSignal m_sheetSync;
    int m_userMarks = 0;
    int m_closes = 0;
    std::shared_ptr<SheetCalls> m_calls = std::make_shared<SheetCalls>();
};

TEST_F(LiveContextSheets, HidingAChannelOfTheActivePlaylistTakesItOutOfTheAllListAtOnce)
{
    const QList<LiveChannel> all = settled(liveChannelsProvider(QString()));
    ASSERT_EQ(namesOf(all), (QStringList{"Sports One", "Sports Two", "News One"}));
    // Row 1 of the settled list is Sports Two with stream id 12, the id expected in the hidden set
    // below.
    const auto sheet = channelSheet(all.at(1));
    // Counters are read before the action and compared as differences, since the setup may have
    // moved them already.
    const int revision = hiddenRevision().value();

    runTask(sheet->run(sheetRowOf(*sheet, SheetAction::hide)));
    EXPECT_TRUE(c().read(hiddenChannelsProvider).contains(QStringLiteral("12"))) << "the active set holds it before any write";
    EXPECT_EQ(m_closes, 1);
    // The in-memory set is checked straight after the run, but the filtered list and the stored
    // list may follow later, so both are waited for.
    ASSERT_TRUE(waitUntil([&] { return namesOf(c().read(liveChannelsProvider(QString())).valueOr({})).size() == 2; }));
    EXPECT_EQ(namesOf(c().read(liveChannelsProvider(QString())).valueOr({})), (QStringList{"Sports One", "News One"}));
    ASSERT_TRUE(waitUntil([&] { return stored(QStringLiteral("hidden_channels::p")) == QStringList{"12"}; }));
    EXPECT_TRUE(stamps(QStringLiteral("hidden_channels::p")).contains(QStringLiteral("12")));
    // One hide gives one revision step and one sync mark; a second of either would announce the
    // same change twice.
    EXPECT_EQ(hiddenRevision().value(), revision + 1);
    EXPECT_EQ(m_userMarks, 1);
}

TEST_F(LiveContextSheets, HidingAChannelOfAnotherPlaylistAdoptsItsLegacyListAndWritesOnlyOnce)
{
    // The active playlist keeps a list of its own, so only the other playlist reads the legacy one.
    m_prefs->setStringList(QStringLiteral("hidden_channels::p"), {});
    ASSERT_EQ(settled(liveChannelsProvider(QString())).size(), 3);
    m_prefs->setStringList(QStringLiteral("hidden_channels"), {"71", "72"});
    spin(20);
    const int revision = hiddenRevision().value();
    const int marks = m_userMarks;
    const QString key = QStringLiteral("hidden_channels::q");
    const LiveChannel other = sheetChannel(QStringLiteral("73"), QStringLiteral("Elsewhere"), QStringLiteral("q"));

    const auto sheet = channelSheet(other);
    runTask(sheet->run(sheetRowOf(*sheet, SheetAction::hide)));
    // The other playlist has no list of its own yet, so it starts from the legacy one: 71 and 72
    // are taken over and 73 is appended.
    ASSERT_TRUE(waitUntil([&] { return stored(key) == QStringList{"71", "72", "73"}; })) << stored(key).join(u',').toStdString();
    // The fixture's clock stands still until it is advanced, so the stamp can be compared exactly.
    // It is a double because JSON numbers are held that way.
    EXPECT_EQ(stamps(key), (QJsonObject{{"73", double(m_wall.nowMs())}})) << "one stamp, for the new id only";
    EXPECT_EQ(hiddenRevision().value(), revision + 1);
    EXPECT_EQ(m_userMarks, marks + 1);
    EXPECT_EQ(stored(QStringLiteral("hidden_channels")), (QStringList{"71", "72"})) << "the legacy list stays";
    EXPECT_TRUE(c().read(hiddenChannelsProvider).isEmpty()) << "the active playlist's set is untouched";

    // Hidden already: nothing is written, stamped or announced.
    const std::string before = prefsFile();
    // The clock moves on before the second hide, so a fresh stamp would have another value and
    // show up in the file comparison.
    m_wall.advanceMs(5000);
    const auto again = channelSheet(other);
    runTask(again->run(sheetRowOf(*again, SheetAction::hide)));
    // Waits a little before checking that nothing happened, to give a late write the chance to
    // appear.
    spin(50);
    EXPECT_EQ(prefsFile(), before);
    EXPECT_EQ(hiddenRevision().value(), revision + 1);
    EXPECT_EQ(m_userMarks, marks + 1);
    EXPECT_EQ(m_closes, 2) << "the sheet closes either way";

    // Without both ids nothing is touched.
    runTask(hideOnOwnLine(c(), QString(), QStringLiteral("74")));
    runTask(hideOnOwnLine(c(), QStringLiteral("r"), QString()));
    EXPECT_EQ(prefsFile(), before);
}

TEST_F(LiveContextSheets, TheCategorySheetHidesInTheActiveSetAndNamesTheCategoryInItsNotice)
{
    const auto sheet = categorySheet(QStringLiteral("10"), QStringLiteral("Sports"));
    EXPECT_EQ(sheet->title(), QStringLiteral("Sports"));
    runTask(sheet->run(sheetRowOf(*sheet, SheetAction::hideCategory)));
    EXPECT_EQ(m_closes, 1);
    ASSERT_EQ(m_calls->notices.size(), 1);
    EXPECT_EQ(m_calls->notices.first().first, QStringLiteral("Group hidden · Sports"));
    // The notice is shown for two seconds.
    EXPECT_EQ(m_calls->notices.first().second, 2000);
    // Hiding category 10 removes both Sports channels from the full list, which leaves News One.
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("hidden_live_categories::p")) == QStringList{"10"}; }));
    EXPECT_TRUE(waitUntil([&] { return namesOf(c().read(liveChannelsProvider(QString())).valueOr({})) == QStringList{"News One"}; }));

    // A name that looks like a placeholder stays as written.
    EXPECT_EQ(liveCategoryHiddenNotice(QStringLiteral("%1 & {n}")), QStringLiteral("Group hidden · %1 & {n}"));

    // Managing hidden groups opens the settings and hides nothing, so the notice count stays at
    // the one from the first sheet.
    const auto manage = categorySheet(QStringLiteral("20"), QStringLiteral("News"));
    runTask(manage->run(sheetRowOf(*manage, SheetAction::manageHidden)));
    EXPECT_EQ(m_closes, 2);
    EXPECT_EQ(m_calls->hiddenSettings, 1);
    EXPECT_EQ(m_calls->notices.size(), 1);
}

TEST_F(LiveContextSheets, EachRunningRecordingGetsAStopRowThatStopsIt)
{
    const auto sheet = channelSheet(sheetChannel(QStringLiteral("11"), QStringLiteral("Sports One"), QStringLiteral("p")));
    EXPECT_EQ(sheetRowOf(*sheet, SheetAction::stopRecording), -1);
    // The recordings are set after the sheet was attached, so the stop rows can appear only if the
    // sheet follows the provider while it is open.
    c().set(activeRecordingsProvider, {runningRecording(1, QStringLiteral("Morning news")), runningRecording(2, QStringLiteral("Derby"))});
    spin(10);
    const QVariantList rows = sheet->rowsVariant();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.at(0).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Stop recording · Morning news"));
    EXPECT_EQ(rows.at(1).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Stop recording · Derby"));
    // Stop rows take indexes 0 and 1, and the focus starts on the favourite row at 2 rather than
    // on the first row, which would stop a recording.
    EXPECT_EQ(sheet->focusRow(), 2) << "the favourite row, below the stop rows";

    // Row 1 is the second recording, Derby. Morning news must be the one left, which proves that
    // the row stops its own recording and not simply the first.
    runTask(sheet->run(1));
    EXPECT_EQ(m_closes, 1);
    ASSERT_TRUE(waitUntil([&] { return c().read(activeRecordingsProvider).size() == 1; }));
    EXPECT_EQ(c().read(activeRecordingsProvider).first().title, QStringLiteral("Morning news"));
}

TEST_F(LiveContextSheets, WithoutAPlaylistIdTheFavouriteIsDisabledAndGroupsAreNotOfferedButTheRestWorks)
{
    const LiveChannel loose = sheetChannel(QStringLiteral("9"), QStringLiteral("Loose"));
    const auto sheet = channelSheet(loose);
    const int favourite = sheetRowOf(*sheet, SheetAction::favourite);
    EXPECT_FALSE(sheet->rows().at(favourite).enabled);
    EXPECT_EQ(sheetRowOf(*sheet, SheetAction::addToGroup), -1);
    EXPECT_EQ(sheetRowOf(*sheet, SheetAction::schedule), -1) << "nothing records yet";
    // The favourite row is the usual place for the focus; disabled, it is passed over and the next
    // row, share, takes it.
    EXPECT_EQ(sheet->focusRow(), sheetRowOf(*sheet, SheetAction::share)) << "a disabled row cannot hold the focus";

    // Running the disabled row by its index checks that run itself refuses it, and that the sheet
    // stays open.
    runTask(sheet->run(favourite));
    EXPECT_EQ(m_closes, 0) << "a disabled row does nothing";

    const struct
    {
        SheetAction action;
        QStringList snacks;
        QStringList guides;
    } followUps[] = {
        {SheetAction::share, {"Not available yet"}, {}},
        {SheetAction::guide, {}, {"9"}},
    };
    for (const auto &tc : followUps) {
        m_calls->snacks.clear();
        m_calls->guides.clear();
        // A sheet accepts one action per opening, so each case needs a new one.
        const auto fresh = channelSheet(loose);
        runTask(fresh->run(sheetRowOf(*fresh, tc.action)));
        QStringList snacks;
        for (const auto &[text, shownFor] : m_calls->snacks)
            snacks.append(text);
        EXPECT_EQ(snacks, tc.snacks);
        EXPECT_EQ(m_calls->guides, tc.guides);
    }
    // Share answers through the snack bar; the separate follow-up for unavailable features must
    // not be called.
    EXPECT_TRUE(m_calls->notAvailable.isEmpty());

    // Hidden in the active playlist's set.
    const auto hiding = channelSheet(loose);
    runTask(hiding->run(sheetRowOf(*hiding, SheetAction::hide)));
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("hidden_channels::p")) == QStringList{"9"}; }));
    // Share, guide and hide closed one sheet each; the refused favourite added nothing, which
    // makes three.
    EXPECT_EQ(m_closes, 3);
}

TEST_F(LiveContextSheets, ShareToAFriendShowsTheShortShareNoticeAndNoPage)
{
    const struct
    {
        const char *what;
        LiveChannel channel;
        QString notice;
    } cases[] = {
        {"a channel", sheetChannel(QStringLiteral("11"), QStringLiteral("Sports One"), QStringLiteral("p"), QStringLiteral("10")),
         QStringLiteral("Not available yet")},
        {"an adult channel", sheetChannel(QStringLiteral("31"), QStringLiteral("Late"), QStringLiteral("p"), QStringLiteral("10"), true),
         QStringLiteral("Adult content can't be shared")},
    };
    // The expected count rises by one per case because m_closes is not reset between them.
    int closes = 0;
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.what);
        m_calls->snacks.clear();
        const auto sheet = channelSheet(tc.channel);
        runTask(sheet->run(sheetRowOf(*sheet, SheetAction::share)));
        EXPECT_EQ(m_closes, ++closes);
        ASSERT_EQ(m_calls->snacks.size(), 1);
        // The adult flag changes only the message: the row is still offered, the sheet closes and
        // one snack is shown for three seconds.
        EXPECT_EQ(m_calls->snacks.first().first, tc.notice);
        EXPECT_EQ(m_calls->snacks.first().second, 3000);
    }
    EXPECT_TRUE(m_calls->notAvailable.isEmpty()) << "no \"not available yet\" page";
}

TEST(ShareableChannel, CarriesItsAdultFlagAndOnlyTheIdsItHas)
{
    LiveChannelFields fields;
    fields.streamId = QStringLiteral("11");
    fields.name = QStringLiteral("Sports One");
    fields.streamIcon = QStringLiteral("http://logos.example/11.png");
    fields.epgChannelId = QStringLiteral("sports.one");
    // Set to an empty string on purpose: the category id is optional, and a present but empty
    // value must reach the shared data.
    fields.categoryId = QString();
    const ShareableContent full = shareableFromChannel(LiveChannel(fields));
    EXPECT_EQ(full.kind, QStringLiteral("channel"));
    EXPECT_EQ(full.refId, QStringLiteral("11"));
    EXPECT_EQ(full.title, QStringLiteral("Sports One"));
    EXPECT_EQ(full.logo, QStringLiteral("http://logos.example/11.png"));
    EXPECT_EQ(full.extra, (QVariantMap{{"isAdult", false}, {"epgId", "sports.one"}, {"categoryId", ""}}))
        << "an empty category id is a value";

    // The two ids follow different rules: an empty guide id is dropped, while a category id is
    // dropped only when unset. With both gone, the extra data holds the adult flag alone.
    fields.epgChannelId = QString();
    fields.categoryId.reset();
    fields.isAdult = true;
    EXPECT_EQ(shareableFromChannel(LiveChannel(fields)).extra, (QVariantMap{{"isAdult", true}})) << "an empty guide id is left out";
}

TEST_F(LiveContextSheets, TheFavouriteRowStoresTheToggleThenClosesAndFollowsTheNewState)
{
    const auto sheet = channelSheet(sheetChannel(QStringLiteral("11"), QStringLiteral("Sports One"), QStringLiteral("p"), QStringLiteral("10")));
    // Waits until the favourite state has loaded, so that the toggle starts from a known "not a
    // favourite".
    ASSERT_TRUE(waitUntil([&] { return c().read(isFavouriteProvider(FavouriteRef{"channel", "11", "p"})).hasValue(); }));
    const int favourite = sheetRowOf(*sheet, SheetAction::favourite);
    EXPECT_EQ(sheet->rows().at(favourite).textKey, QStringLiteral("add_to_favourites"));

    runTask(sheet->run(favourite));
    EXPECT_EQ(m_closes, 1) << "closed once the change is stored";
    EXPECT_TRUE(waitUntil([&] { return c().read(isFavouriteProvider(FavouriteRef{"channel", "11", "p"})).valueOr(false); }));
    // The row text follows the stored state even after the sheet has asked to close, and the row
    // keeps its index because only its text and icon change.
    EXPECT_TRUE(waitUntil([&] { return sheet->rows().at(favourite).textKey == QStringLiteral("remove_from_favourites"); }));
    // The second run on the same sheet must be ignored; otherwise it would ask to close again and
    // the count would be 2.
    runTask(sheet->run(favourite));
    EXPECT_EQ(m_closes, 1) << "one action per opening";
}

TEST_F(LiveContextSheets, AddToGroupHandsOnTheChannelWithTheAdultRule)
{
    // Names category 66 as adult for this test, so a channel can count as adult through its
    // category alone.
    contentActionHooks().adultCategoryIds = [](ProviderContainer &) { return std::optional(QSet<QString>{QStringLiteral("66")}); };
    const struct
    {
        const char *name;
        LiveChannel channel;
        bool adult;
    } cases[] = {
        {"plain", sheetChannel(QStringLiteral("11"), QStringLiteral("Sports One"), QStringLiteral("p"), QStringLiteral("10")), false},
        {"flagged", sheetChannel(QStringLiteral("12"), QStringLiteral("Night"), QStringLiteral("p"), QStringLiteral("10"), true), true},
        {"adult category", sheetChannel(QStringLiteral("13"), QStringLiteral("Late"), QStringLiteral("p"), QStringLiteral("66")), true},
        {"tagged name", sheetChannel(QStringLiteral("14"), QStringLiteral("[X] Late"), QStringLiteral("p"), QStringLiteral("10")), true},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_calls->groups.clear();
        const auto sheet = channelSheet(tc.channel);
        runTask(sheet->run(sheetRowOf(*sheet, SheetAction::addToGroup)));
        ASSERT_EQ(m_calls->groups.size(), 1);
        // The reference must carry enough to show the item without loading the channel again:
        // name, image and category as well as the ids.
        const GroupItemRef &item = m_calls->groups.first();
        EXPECT_EQ(item.kind, QStringLiteral("channel"));
        EXPECT_EQ(item.id, tc.channel.streamId());
        EXPECT_EQ(item.playlistId, QStringLiteral("p"));
        EXPECT_EQ(item.name, tc.channel.name());
        EXPECT_EQ(item.image, tc.channel.streamIcon());
        EXPECT_EQ(item.categoryId, tc.channel.categoryId());
        EXPECT_EQ(item.isAdult, tc.adult);
    }
}

// The sheets as the Live tab opens them: over the root navigator's window, over this scope.
class LiveContextSheetsOnScreen : public LiveContextSheets
{
protected:
    void SetUp() override
    {
        // The base setup runs first because the navigator is shown over the container it creates.
        LiveContextSheets::SetUp();
        QString error;
        // The engine, window and view are filled in or used by the helper; on failure it returns
        // null and the reason is in error.
        m_nav = test::showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("live_context_sheets_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
        ASSERT_EQ(Navigator::rootNavigator(), m_nav);
    }
    void TearDown() override
    {
        // The view goes before the base teardown, so its items are destroyed while the fixture's
        // state is still in place.
        m_view.reset();
        LiveContextSheets::TearDown();
    }

    // The open sheet of that name, once it has opened.
    QObject *openSheet(const char *name)
    {
        QObject *sheet = nullptr;
        // The sheet is looked up again on every pass, since it may not exist at first. If it never
        // reports itself opened the result is null, so callers assert on it before use.
        waitUntil([&] {
            sheet = m_window.contentItem()->findChild<QObject *>(QLatin1String(name));
            return sheet && sheet->property("opened").toBool();
        });
        return sheet && sheet->property("opened").toBool() ? sheet : nullptr;
    }

    // Members are destroyed in reverse order: the view before the window, and the window before
    // the engine. The navigator is a plain pointer and is not owned here.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(LiveContextSheetsOnScreen, TheChannelSheetClosesBeforeItsFollowUpAndBackClosesIt)
{
    const LiveChannel channel = sheetChannel(QStringLiteral("11"), QStringLiteral("Sports One"), QStringLiteral("p"), QStringLiteral("10"));
    showChannelContextMenu(m_view.get(), channel);
    // A QPointer turns null when its object is deleted, which is how the end of the sheet is
    // detected below.
    QPointer<QObject> sheet = openSheet("channelContextSheet");
    ASSERT_TRUE(sheet);
    auto *state = qobject_cast<ChannelContextSheetState *>(sheet->property("sheetState").value<QObject *>());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->title(), QStringLiteral("Sports One"));
    EXPECT_EQ(state->context(), m_view.get()) << "follow-ups open where the sheet was asked for";

    // The follow-up finds the sheet already on its way out.
    bool closingFirst = false;
    // Records whether no group call had been made yet when the close was requested. If the
    // follow-up ran first, the list would hold an entry and the flag would stay false.
    QObject::connect(state, &ContextSheetStateBase::closeRequested, [&] { closingFirst = m_calls->groups.isEmpty(); });
    // The follow-up is checked right after activate, without waiting, so it has to be handed on
    // within this call.
    state->activate(sheetRowOf(*state, SheetAction::addToGroup));
    ASSERT_EQ(m_calls->groups.size(), 1);
    EXPECT_TRUE(closingFirst);
    EXPECT_EQ(m_calls->groups.first().id, QStringLiteral("11"));
    EXPECT_TRUE(waitUntil([&] { return sheet.isNull(); })) << "the closed sheet goes";

    // Back closes the category sheet before any route.
    showLiveCategoryContextMenu(m_view.get(), Category(CategoryFields{QStringLiteral("10"), QStringLiteral("Sports"), std::nullopt}));
    QPointer<QObject> categories = openSheet("categoryContextSheet");
    ASSERT_TRUE(categories);
    auto *categoryState = qobject_cast<CategoryContextSheetState *>(categories->property("sheetState").value<QObject *>());
    ASSERT_TRUE(categoryState);
    EXPECT_EQ(categoryState->title(), QStringLiteral("Sports"));
    // Back is consumed by the open sheet. The depth stays at 1, so the root route was not popped
    // in its place.
    EXPECT_TRUE(m_nav->maybePop());
    EXPECT_TRUE(waitUntil([&] { return categories.isNull(); }));
    EXPECT_EQ(m_nav->depth(), 1);
    EXPECT_TRUE(m_calls->notices.isEmpty()) << "dismissing does nothing";
}

} // namespace
} // namespace zv::test
