// The presence of the account's other devices on this device's lines, and the take-over
// question, against the service stand-in: this device is the app's own scope (real database
// file, in-memory keychain), the others live in the stand-in.

#include "features/sync/remote_presence.h"

#include "../../state/app_scope_fixture.h"

#include "core/crash/maker_service_base.h"
#include "data/line_id.h"
#include "data/repositories/playlist_repository.h"
#include "state/maker_service.h"
#include "state/parental/adult_filter.h"
#include "state/playlist_style.h"
#include "support/maker_service_standin.h"
#include "support/xtream_panel.h"

#include <QJsonObject>

#include <memory>

namespace zv::test {
namespace {

// The same ids are used for what a device reports and for linking it to this one, so the reported
// fields reach a test only once that id is linked as well.
const QString kKitchenDevice = QStringLiteral("00000000AAAA");
const QString kAtticDevice = QStringLiteral("00000000BBBB");
// Calls on this path are counted to tell how often the device list was read.
const QString kDeviceListPath = QStringLiteral("device-link");

// Where a device is, as its last heartbeat told the service.
QJsonObject deviceOn(const QString &name, const QString &lineKey, const QString &watching, const QString &recording = {},
                     const QString &recordingKey = {})
{
    // The base fields describe a device that counts as present, so a test case needs to change
    // just one of them to see its effect.
    QJsonObject fields{{QStringLiteral("name"), name},
                       {QStringLiteral("live"), true},
                       {QStringLiteral("line_key"), lineKey},
                       {QStringLiteral("line_scope"), QStringLiteral("line")},
                       {QStringLiteral("now_watching"), watching}};
    // A missing recording is left out instead of sent as an empty text. The title and its key are
    // independent, so a test can report a recording that names no line of its own.
    if (!recording.isEmpty())
        fields.insert(QStringLiteral("now_recording"), recording);
    if (!recordingKey.isEmpty())
        fields.insert(QStringLiteral("recording_line_key"), recordingKey);
    return fields;
}

// The viewer answers after `thinking` on the clock.
QCoro::Task<bool> answerAfterNoting(std::shared_ptr<QList<TakeOverPrompt>> asked, TakeOverPrompt prompt, bool answer,
                                    Clock *clock, std::chrono::milliseconds thinking)
{
    // The prompt is noted before any waiting, so a test can look at the question while the viewer
    // is still thinking.
    asked->append(std::move(prompt));
    // Without a thinking time no sleep is put on the fake clock; otherwise a plain call would hang
    // until somebody advanced it.
    if (thinking.count() > 0) {
        auto waiting = clock->sleep(thinking);
        co_await std::move(waiting);
    }
    co_return answer;
}

class RemotePresenceTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        // The address is set before the scope is built, so nothing made during the base set-up can
        // look for the service elsewhere.
        setMakerServiceBase(m_service.base());
        AppScopeTest::SetUp();
    }
    void TearDown() override
    {
        m_listening.close();
        AppScopeTest::TearDown();
        setMakerServiceBase(QUrl());
    }
    std::vector<Override> extraOverrides() override
    {
        return {
            makerServiceClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            takeOverDialogProvider.overrideWithValue(TakeOverDialog([asked = m_asked, this](QObject *, TakeOverPrompt prompt) {
                // The answer and the thinking time are read when the question comes, not when the
                // override is made, so a test may set them after set-up and change them between
                // questions.
                return answerAfterNoting(asked, std::move(prompt), m_takeOver, &m_clock, m_thinking);
            })),
        };
    }

    // A playlist of this device on the line of `server` and `user`; its line key.
    QString addPlaylist(const QString &id, bool active, const QString &server, const QString &user = QStringLiteral("u"),
                        const QString &password = QStringLiteral("pw"))
    {
        // The running position gives each playlist its own place, in the order in which the test
        // adds them.
        addRow(id, active, m_position++, server);
        runTask(m_secure->write(playlistSecretKey(id), XtreamCreds{user, password, {}, {}}.toJson()));
        // The key is made from server and user alone; the password plays no part. The result is
        // dereferenced unchecked, so the server has to be an address that yields a line.
        return lineIdFor(server, user)->key;
    }

    // This device linked with the others, as the service knows them.
    void linkWith(const QStringList &others)
    {
        const QString self = settledValue(rawDeviceIdProvider).value_or(QString());
        // A failed assertion leaves this helper only; the calling test records the failure and
        // runs on.
        ASSERT_FALSE(self.isEmpty());
        for (const QString &other : others)
            m_service.link(self, other);
    }

    // Listens as a screen would, until the first list arrives.
    QList<RemotePresence> listened()
    {
        // The callback does nothing, since holding the subscription is what keeps the provider
        // alive and polling. The lists themselves are read through presences().
        m_listening = c().listen(remotePresenceProvider, [](const AsyncValue<QList<RemotePresence>> *, const AsyncValue<QList<RemotePresence>> &) {});
        return presences();
    }
    QList<RemotePresence> presences()
    {
        std::optional<QList<RemotePresence>> list;
        waitUntil([&] {
            const auto value = c().read(remotePresenceProvider);
            // A value that is still loading is refused even if it carries an earlier list, so a
            // list from before a refresh is not taken for the new one.
            if (value.isLoading() || !value.hasValue())
                return false;
            list = *value.valueOrNull();
            return true;
        });
        return list.value_or(QList<RemotePresence>{});
    }
    // The poll waits for its next read, 15 s after the last one ended.
    bool pollAsleep()
    {
        // The next deadline lies exactly one interval ahead only when the sleep has just begun.
        // Waiting for this before moving the clock matters: a sleep that begins after the move
        // would count its 15 s from the later time and not be due yet.
        return waitUntil([&] {
            return m_clock.nextDeadlineMicros() == m_clock.monotonicMicros() + std::chrono::microseconds(kPresencePollEvery).count();
        });
    }
    // The order of the list is kept, so comparing the names checks the sorting too.
    QStringList namesOf(const QList<RemotePresence> &list)
    {
        QStringList names;
        for (const RemotePresence &p : list)
            names.append(p.deviceName);
        return names;
    }

    FakeClock m_clock;
    MakerServiceStandIn m_service;
    ProviderSubscription m_listening;
    // Shared with the dialog override, which holds its own reference to the list.
    std::shared_ptr<QList<TakeOverPrompt>> m_asked = std::make_shared<QList<TakeOverPrompt>>();
    // The viewer says no unless a test changes it, so a yes that arrives without this being set
    // did not come from the viewer.
    bool m_takeOver = false;
    // Measured on the fake clock, so a test that sets it must also advance the clock to get the
    // answer.
    std::chrono::milliseconds m_thinking{0};
    qint64 m_position = 0;
};

// Kitchen watches on one line and records on another. The recording decides title, line and
// playlist, so the films line counts as free although a film is being watched there.
TEST_F(RemotePresenceTest, ADeviceThatRecordsAndWatchesIsOneRecordingPresenceOnItsRecordingLine)
{
    const QString film = addPlaylist(QStringLiteral("films"), false, QStringLiteral("http://films.example"));
    const QString news = addPlaylist(QStringLiteral("news"), false, QStringLiteral("http://news.example"));
    // Colour choice 4 is what the presence must show as 0xFF8E24AA further down; the colour comes
    // from this device's playlist, not from the reporting one.
    runTask(setPlaylistColour(QStringLiteral("news"), 4, *m_prefs));
    m_service.setDeviceFields(kKitchenDevice, deviceOn(QStringLiteral("Kitchen"), film, QStringLiteral("Film"), QStringLiteral("News"), news));
    linkWith({kKitchenDevice});

    const QList<RemotePresence> list = listened();
    ASSERT_EQ(list.size(), 1);
    const RemotePresence &kitchen = list.first();
    EXPECT_EQ(kitchen.deviceName, QStringLiteral("Kitchen"));
    EXPECT_EQ(kitchen.title, QStringLiteral("News"));
    EXPECT_TRUE(kitchen.recording);
    EXPECT_EQ(kitchen.lineKey, news);
    EXPECT_EQ(kitchen.playlistId, QStringLiteral("news"));
    EXPECT_EQ(kitchen.colour, QColor::fromRgba(0xFF8E24AA));
    // This test stores no channels, so the title cannot be matched to one.
    EXPECT_EQ(kitchen.channelId, std::nullopt);
    EXPECT_FALSE(kitchen.adult);

    EXPECT_EQ(namesOf(remoteHoldersOfLine(c(), QStringLiteral("news"))), QStringList{QStringLiteral("Kitchen")});
    EXPECT_TRUE(remoteHoldersOfLine(c(), QStringLiteral("films")).isEmpty());
    EXPECT_TRUE(lineHeldByAnotherRoom(c(), QStringLiteral("news")));
    EXPECT_FALSE(lineHeldByAnotherRoom(c(), QStringLiteral("films")));
    EXPECT_TRUE(lineHeldByAnotherRoom(c(), QStringLiteral("unknown"))) << "with presences, an unknown line may be held";
    // Of the two playlists only news is held, which leaves films.
    QStringList free;
    for (const Playlist &p : uncontendedPlaylists(c()))
        free.append(p.id);
    EXPECT_EQ(free, QStringList{QStringLiteral("films")});
}

// Each case replaces at most one field of a device that would otherwise be present, so a wrong
// count points at that field.
TEST_F(RemotePresenceTest, OnlyLiveDevicesOnAnAccountLineArePresent)
{
    const QString line = addPlaylist(QStringLiteral("p"), false, QStringLiteral("http://panel.example"));
    struct Case
    {
        const char *name;
        QJsonObject change;
        bool present;
    };
    // The scope with spaces around it and the title made of spaces must drop the device as well.
    // The last key belongs to no playlist of this device.
    const QList<Case> cases{
        {"live on the line", {}, true},
        {"not live", {{QStringLiteral("live"), false}}, false},
        {"a plain playlist address", {{QStringLiteral("line_scope"), QStringLiteral(" url ")}}, false},
        {"nothing playing", {{QStringLiteral("now_watching"), QStringLiteral("  ")}}, false},
        {"another line", {{QStringLiteral("line_key"), QStringLiteral("0123456789abcdef0123456789abcdef")}}, false},
    };
    linkWith({kKitchenDevice});
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        QJsonObject fields = deviceOn(QStringLiteral("Kitchen"), line, QStringLiteral("Film"));
        // Inserting an existing key replaces its value, and the empty change of the first case
        // leaves the base fields as they are.
        for (auto it = tc.change.begin(); it != tc.change.end(); ++it)
            fields.insert(it.key(), it.value());
        m_service.setDeviceFields(kKitchenDevice, fields);
        m_listening.close();
        // A new listener after the holder went reads afresh.
        spin(50);
        EXPECT_EQ(listened().size(), tc.present ? 1 : 0);
    }
}

// The number of allowed connections comes from the panel's account for the active playlist, and is
// taken as one for a playlist that is not active.
TEST_F(RemotePresenceTest, ALineShowsOnlyOnceItsDevicesFillTheAccountsConnections)
{
    XtreamPanel panel;
    XtreamPanelAccount account = panel.account();
    account.maxConnections = 2;
    panel.setAccount(account);
    // Active, and with the panel's own address and credentials, so that the limit of two can be
    // learned from the account.
    const QString active = addPlaylist(QStringLiteral("active"), true, panel.baseUrl(), account.username, account.password);
    const QString other = addPlaylist(QStringLiteral("other"), false, QStringLiteral("http://other.example"));
    linkWith({kKitchenDevice, kAtticDevice});

    m_service.setDeviceFields(kKitchenDevice, deviceOn(QStringLiteral("Kitchen"), active, QStringLiteral("Film")));
    EXPECT_TRUE(listened().isEmpty()) << "one of two connections is still free";

    m_service.setDeviceFields(kAtticDevice, deviceOn(QStringLiteral("Attic"), active, QStringLiteral("Match")));
    // The service does not push changes; the new fields are seen at the next poll, which this step
    // makes due.
    m_clock.advance(kPresencePollEvery);
    ASSERT_TRUE(waitUntil([&] { return presences().size() == 2; }));
    EXPECT_EQ(namesOf(presences()), (QStringList{QStringLiteral("Attic"), QStringLiteral("Kitchen")}));

    // Attic moves away, so the active line has one of two connections in use and Kitchen
    // disappears, while the other line has one of one and shows Attic.
    m_service.setDeviceFields(kAtticDevice, deviceOn(QStringLiteral("Attic"), other, QStringLiteral("Match")));
    m_clock.advance(kPresencePollEvery);
    ASSERT_TRUE(waitUntil([&] { return namesOf(presences()) == QStringList{QStringLiteral("Attic")}; }))
        << "a playlist that is not active allows one";
}

// By name alone Attic would come first; Kitchen leads because it records.
TEST_F(RemotePresenceTest, RecordingDevicesComeFirstThenByName)
{
    const QString line = addPlaylist(QStringLiteral("p"), false, QStringLiteral("http://panel.example"));
    m_service.setDeviceFields(kKitchenDevice, deviceOn(QStringLiteral("Kitchen"), line, QStringLiteral("Film"), QStringLiteral("News")));
    m_service.setDeviceFields(kAtticDevice, deviceOn(QStringLiteral("Attic"), line, QStringLiteral("Match")));
    linkWith({kKitchenDevice, kAtticDevice});
    const QList<RemotePresence> list = listened();
    EXPECT_EQ(namesOf(list), (QStringList{QStringLiteral("Kitchen"), QStringLiteral("Attic")}));
    EXPECT_EQ(list.first().lineKey, line) << "without a recording key the recording is on its line key";
}

TEST_F(RemotePresenceTest, TheDeviceListIsReadEvery15SecondsOnlyWhileListenedTo)
{
    addPlaylist(QStringLiteral("p"), false, QStringLiteral("http://panel.example"));
    linkWith({kKitchenDevice});
    listened();
    // Later counts are relative to this one, because start-up may read the list more than once.
    const int first = m_service.callCount(kDeviceListPath);
    EXPECT_GE(first, 1);
    m_clock.advance(kPresencePollEvery - std::chrono::seconds(1));
    spin(50);
    EXPECT_EQ(m_service.callCount(kDeviceListPath), first) << "not before 15 s";
    m_clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return m_service.callCount(kDeviceListPath) == first + 1; }));
    // The count rises when the request arrives, which is before the poll has handled the answer
    // and gone back to sleep. The clock must not move until it has.
    ASSERT_TRUE(pollAsleep());
    m_clock.advance(kPresencePollEvery);
    ASSERT_TRUE(waitUntil([&] { return m_service.callCount(kDeviceListPath) == first + 2; }));

    m_listening.close();
    // The holder goes one event-loop turn after its last listener.
    ASSERT_TRUE(waitUntil([&] { return !c().contains(remotePresenceProvider); }));
    // Three intervals are 45 s, enough for a poll that was still running to show itself in the
    // count.
    for (int i = 0; i < 3; ++i)
        m_clock.advance(kPresencePollEvery);
    spin(100);
    EXPECT_EQ(m_service.callCount(kDeviceListPath), first + 2);
}

// The holder is already known from the presence list, so the prompt is built from that and the
// service is not asked about the line.
TEST_F(RemotePresenceTest, AHeldLineAsksWhoHoldsItWithTheFreePlaylistsAndAnAdultTitleLeftOut)
{
    const QString line = addPlaylist(QStringLiteral("main"), false, QStringLiteral("http://panel.example"));
    addPlaylist(QStringLiteral("spare"), false, QStringLiteral("http://spare.example"));
    runTask(setPlaylistIcon(QStringLiteral("main"), 3, *m_prefs));
    linkWith({kKitchenDevice});
    // A plain object is enough here, since only the lifetime of the screen matters to the
    // question.
    QObject screen;

    struct Case
    {
        const char *name;
        QString watching;
        bool takeOver;
        QString message;
    };
    // The adult title is dropped from the sentence, but the device is still named as the holder.
    // One case answers yes and the other no, so both answers are seen to come back unchanged.
    const QList<Case> cases{
        {"a channel, taken over", QStringLiteral("BBC One"), true, QStringLiteral("Kitchen is watching BBC One on this playlist.")},
        {"an adult title while adult content is hidden", QStringLiteral("[X] Late Night"), false,
         QStringLiteral("Kitchen is watching on this playlist.")},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_service.setDeviceFields(kKitchenDevice, deviceOn(QStringLiteral("Kitchen"), line, tc.watching));
        m_listening.close();
        spin(50);
        ASSERT_EQ(listened().size(), 1);
        // The list of questions lives across the cases; without clearing it, the second case would
        // find two.
        m_asked->clear();
        m_takeOver = tc.takeOver;
        const int questions = m_service.callCount(QStringLiteral("line-busy"));
        EXPECT_EQ(runTask(confirmTakeOverLine(&screen, c(), QStringLiteral("main"), std::nullopt)), tc.takeOver);
        EXPECT_EQ(m_service.callCount(QStringLiteral("line-busy")), questions) << "a known holder needs no question";
        ASSERT_EQ(m_asked->size(), 1);
        const TakeOverPrompt &prompt = m_asked->first();
        EXPECT_EQ(prompt.title, QStringLiteral("Someone else is watching"));
        EXPECT_EQ(prompt.message, tc.message);
        EXPECT_EQ(prompt.hint, QStringLiteral("You can take it over — that room will stop."));
        EXPECT_EQ(prompt.freeNow, QStringLiteral("Free right now: spare"));
        EXPECT_EQ(prompt.icon, playlistIconChoices.at(3));
        EXPECT_FALSE(prompt.danger);
    }
}

// The screen is destroyed during the two seconds the viewer takes to answer yes, and the result
// must then be no.
TEST_F(RemotePresenceTest, AYesCountsOnlyWhileTheScreenIsThere)
{
    const QString line = addPlaylist(QStringLiteral("main"), false, QStringLiteral("http://panel.example"));
    m_service.setDeviceFields(kKitchenDevice, deviceOn(QStringLiteral("Kitchen"), line, QStringLiteral("Film")));
    linkWith({kKitchenDevice});
    ASSERT_EQ(listened().size(), 1);
    m_takeOver = true;
    m_thinking = std::chrono::seconds(2);
    auto screen = std::make_unique<QObject>();
    std::optional<bool> answer;
    // The lambda captures nothing and gets its pointers as parameters. Parameters are copied into
    // the coroutine's frame, while captures would be gone with the temporary lambda at the end of
    // this statement, before the coroutine resumes.
    auto asking = [](QObject *screen, ProviderContainer *c, std::optional<bool> *out) -> QCoro::Task<void> {
        auto confirming = confirmTakeOverLine(screen, *c, QStringLiteral("main"), std::nullopt);
        *out = co_await std::move(confirming);
    }(screen.get(), &c(), &answer);
    // There is no waiting before this check: with a known holder the question must reach the
    // viewer before the coroutine first suspends.
    ASSERT_EQ(m_asked->size(), 1);
    // The screen goes before the clock moves, so the yes arrives when there is no screen left.
    screen.reset();
    m_clock.advanceMs(2'000);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer) << "the viewer's yes does not count once the screen is gone";
}

// Line questions the service answers when no presence is known.
using LineQuestionTest = RemotePresenceTest;

// No other device is linked here, so there is no presence to go by and the service has to be
// asked. Both halves end in a yes without the viewer being involved.
TEST_F(LineQuestionTest, AnUnansweredQuestionGoesAheadAfterThreeSecondsAndADownServiceAtOnce)
{
    addPlaylist(QStringLiteral("main"), true, QStringLiteral("http://panel.example"));
    m_service.setAnswer(QStringLiteral("line-busy"), {{QStringLiteral("busy"), true}, {QStringLiteral("watcher"), QStringLiteral("Kitchen")}});
    QObject screen;

    ServiceFault held;
    // Ten seconds is well beyond the three that the question may take.
    held.delayMs = 10'000;
    m_service.setFault(QStringLiteral("line-busy"), held);
    std::optional<bool> answer;
    auto asking = [](QObject *screen, ProviderContainer *c, std::optional<bool> *out) -> QCoro::Task<void> {
        auto confirming = confirmTakeOverLine(screen, *c, QStringLiteral("main"), std::nullopt);
        *out = co_await std::move(confirming);
    }(&screen, &c(), &answer);
    // The limit must already be on the clock before time moves; 2,900 ms and then 100 ms add up to
    // exactly 3 s from its start.
    ASSERT_TRUE(waitUntil([&] { return m_clock.pendingSleeps() > 0; }));
    m_clock.advanceMs(2'900);
    spin(50);
    EXPECT_FALSE(answer.has_value()) << "still waiting at 2.9 s";
    m_clock.advanceMs(100);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);

    ServiceFault down;
    down.drop = true;
    m_service.setFault(QStringLiteral("line-busy"), down);
    // The clock is not advanced for this call, so it can only finish if a dropped connection ends
    // the wait by itself.
    EXPECT_TRUE(runTask(confirmTakeOverLine(&screen, c(), QStringLiteral("main"), std::nullopt)));
    EXPECT_TRUE(m_asked->isEmpty()) << "neither asks the viewer";
}

// The reply names a recording, which selects the warning about losing it. It names no watcher, so
// the message speaks of another device.
TEST_F(LineQuestionTest, ABusyAnswerOfARecordingAsksInTheDangerStyle)
{
    addPlaylist(QStringLiteral("main"), true, QStringLiteral("http://panel.example"));
    m_service.setAnswer(QStringLiteral("line-busy"),
                        {{QStringLiteral("busy"), true}, {QStringLiteral("watcher"), QString()}, {QStringLiteral("recording"), QStringLiteral("News")}});
    QObject screen;
    // The no is the viewer's default answer, passed through.
    EXPECT_FALSE(runTask(confirmTakeOverLine(&screen, c(), QStringLiteral("main"), std::nullopt)));
    ASSERT_EQ(m_asked->size(), 1);
    const TakeOverPrompt &prompt = m_asked->first();
    EXPECT_EQ(prompt.title, QStringLiteral("Recording in another room"));
    EXPECT_EQ(prompt.message, QStringLiteral("Another device is recording News on this playlist."));
    EXPECT_EQ(prompt.hint, QStringLiteral("Watching it here will stop that recording, and the part not yet written is lost."));
    EXPECT_TRUE(prompt.danger);
    // No icon was chosen for this playlist, so the prompt carries none.
    EXPECT_TRUE(prompt.icon.isEmpty());
}

TEST(TakeOverTexts, TheMessageIsJoinedFromItsParts)
{
    struct Case
    {
        const char *name;
        RemotePresence holder;
        bool hidden;
        QString message;
    };
    // The title holds a placeholder and markup on purpose. If the message were filled in step by
    // step, %1 could be taken for a slot of the sentence, so it must come out untouched.
    RemotePresence watching{QStringLiteral("Kitchen"), QStringLiteral("%1 <b>News</b>"), QStringLiteral("p")};
    RemotePresence recording = watching;
    recording.recording = true;
    RemotePresence untitled = watching;
    untitled.title = QStringLiteral("   ");
    // A hidden title and a blank one both shorten the sentence without leaving a gap of double
    // spaces; a title of spaces only counts as blank.
    const QList<Case> cases{
        {"outside text stands as it came", watching, false, QStringLiteral("Kitchen is watching %1 <b>News</b> on this playlist.")},
        {"a recording", recording, false, QStringLiteral("Kitchen is recording %1 <b>News</b> on this playlist.")},
        {"a hidden title", recording, true, QStringLiteral("Kitchen is recording on this playlist.")},
        {"a blank title", untitled, false, QStringLiteral("Kitchen is watching on this playlist.")},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(takeOverPrompt(tc.holder, tc.hidden, {}).message, tc.message);
        EXPECT_TRUE(takeOverPrompt(tc.holder, tc.hidden, {}).freeNow.isEmpty());
    }
    // The free playlists are joined with a comma in the order given; with none, the line stays
    // empty, as checked in the loop.
    EXPECT_EQ(takeOverPrompt(watching, false, {QStringLiteral("A"), QStringLiteral("B")}).freeNow, QStringLiteral("Free right now: A, B"));
}

// The three holders share one title and differ in a single field, so the change of the prefix can
// be traced to watching without a known channel. A recording or a channel id keeps the title as
// reported.
TEST(TakeOverTexts, OnlyAWatchedTitleOfNoKnownChannelIsShownInItsDisplayForm)
{
    RemotePresence film{QStringLiteral("Kitchen"), QStringLiteral("NF - Up"), QStringLiteral("p")};
    RemotePresence recorded = film;
    recorded.recording = true;
    RemotePresence channel = film;
    channel.channelId = QStringLiteral("42");
    EXPECT_EQ(takeOverShownTitle(film), QStringLiteral("Netflix - Up"));
    EXPECT_EQ(takeOverShownTitle(recorded), QStringLiteral("NF - Up"));
    EXPECT_EQ(takeOverShownTitle(channel), QStringLiteral("NF - Up"));
}

} // namespace
} // namespace zv::test
