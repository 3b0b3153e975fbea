// Friends and share-inbox state against the maker-service stand-in over loopback (with its
// faults), on real preferences and database files; the channel-share resolution with its saved
// answers on a fake clock, over a scripted channel search that counts what it is asked.

#include "state/friends_state.h"

#include "app_scope_service_fixture.h"

#include "core/async/clock.h"
#include "state/maker_service.h"
#include "state/search/search_tabs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <algorithm>

namespace zv::test {
namespace {

// Every friends and share call goes over this one path, so a fault set on it hits all of them and
// its call count covers them all.
const QString kFriendsPath = QStringLiteral("friends");
// Written out here because the tests plant and read the saved inbox directly; it has to stay equal
// to the key the state code uses.
const QString kInboxCacheKey = QStringLiteral("share_inbox_cache_v1");
const QString kAnnDevice = QStringLiteral("AAAAAAAAAAAA");
const QString kCarlDevice = QStringLiteral("CCCCCCCCCCCC");

constexpr qint64 kShareMinuteMs = 60'000;
constexpr qint64 kShareHourMs = 60 * kShareMinuteMs;
constexpr qint64 kShareDayMs = 24 * kShareHourMs;

// A channel search that answers from a table by the exact query, counting what it is asked.
// Held, each search waits one step of the fake clock, so a test sees which ran together.
struct ScriptedShareSearch
{
    QHash<QString, QList<LiveChannel>> answers;
    QStringList asked;
    // While set, nothing finishes until the test advances the clock, so a held search must not be
    // awaited before that.
    bool held = false;
    int running = 0;
    int mostRunning = 0;
    FakeClock *clock = nullptr;
};

// The query is taken by value because the coroutine may be suspended while the caller's string
// goes away. The table is reached by pointer and has to outlive each search.
QCoro::Task<QList<LiveChannel>> scriptedShareSearchAnswer(ScriptedShareSearch *search, QString query)
{
    search->asked.append(query);
    // The peak is taken before the wait, while this search still counts as running; four searches
    // held together therefore leave 4 here, even after all have ended.
    search->mostRunning = std::max(search->mostRunning, ++search->running);
    if (search->held)
        co_await search->clock->sleep(std::chrono::seconds(1));
    --search->running;
    // A query missing from the table gives an empty list, which is how a test scripts a channel
    // that cannot be found.
    co_return search->answers.value(query);
}

// Without a playlist id the channel names no playlist of its own; a test passes one to script a
// match found on another playlist.
LiveChannel shareChannel(const QString &id, const QString &name, const std::optional<QString> &playlistId = std::nullopt)
{
    LiveChannelFields f;
    f.streamId = id;
    f.name = name;
    f.categoryId = QStringLiteral("7");
    f.playlistId = playlistId;
    return LiveChannel(f);
}

// Leaves the shared id empty, so the resolution has only the title to go by unless a test fills in
// `refId`.
ShareChannelRecord shareRecord(const QString &title, const QString &name = QStringLiteral("Ann"))
{
    return ShareChannelRecord{title, std::nullopt, name};
}

QStringList friendsTitlesOf(const QList<SharedItem> &shares)
{
    QStringList out;
    for (const SharedItem &s : shares)
        out.append(s.title);
    return out;
}

QStringList friendsTitlesOf(const QList<SentShare> &shares)
{
    QStringList out;
    for (const SentShare &s : shares)
        out.append(s.title);
    return out;
}

// Gives the ids in result order, with placeholders showing as "unresolved:" and the title, so one
// comparison covers matches, misses and order.
QStringList shareIdsOf(const QList<ShareChannelPair> &pairs)
{
    QStringList out;
    for (const ShareChannelPair &p : pairs)
        out.append(p.channel.streamId());
    return out;
}

class FriendsStateTest : public AppScopeServiceTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        m_search.clock = &m_clock;
        // The lambda captures a pointer to the member, so that all searches of a test write to the
        // same counters.
        ScriptedShareSearch *search = &m_search;
        std::vector<Override> overrides{
            friendsClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            catalogLiveSearchProvider.overrideWith(
                [search](Ref, QString query) { return scriptedShareSearchAnswer(search, std::move(query)); }),
        };
        // Read while the overrides are being built, so a fixture that wants another batch size has
        // to set `m_batch` in its constructor; a test body would be too late.
        if (m_batch > 0)
            overrides.push_back(shareResolveBatchProvider.overrideWithValue(m_batch));
        return overrides;
    }

    QString me() { return runTask(c().read(linkInfoProvider.future())).deviceId; }
    QJsonObject as(const QString &device, QJsonObject fields) { return m_service.friendsAs(device, fields); }
    // `device` named `name` and this device become friends.
    void befriend(const QString &device, const QString &name)
    {
        const QString mine = me();
        as(device, {{"method", "profile_set"}, {"name", name}});
        as(device, {{"method", "request"}, {"code", m_service.friendCodeOf(mine)}});
        as(mine, {{"method", "request"}, {"code", m_service.friendCodeOf(device)}});
    }
    // An undefined `extra` leaves the field out of the call altogether, which is not the same as
    // sending an empty object.
    void send(const QString &from, const QString &to, const QString &kind, const QString &title, const QJsonValue &extra = QJsonValue())
    {
        QJsonObject fields{{"method", "share_send"}, {"to", QJsonArray{m_service.friendCodeOf(to)}}, {"kind", kind}, {"title", title}};
        if (!extra.isUndefined())
            fields.insert(QStringLiteral("extra"), extra);
        as(from, fields);
    }
    // Marks this device's received shares with these titles seen.
    void markSeen(const QStringList &titles)
    {
        const QJsonArray shares = as(me(), {{"method", "share_inbox"}, {"limit", 60}}).value(QLatin1String("shares")).toArray();
        QJsonArray ids;
        for (const QJsonValue &s : shares) {
            if (titles.contains(s.toObject().value(QLatin1String("title")).toString()))
                ids.append(s.toObject().value(QLatin1String("id")));
        }
        as(me(), {{"method", "share_seen"}, {"ids", ids}});
    }

    // A fresh poll of a holder, as the shell's minute tick makes one: its next settled value.
    template<typename T>
    T poll(const AsyncProvider<T> &p)
    {
        // Counted before the invalidation, so the check below proves that the value came with a
        // new call to the service and was not simply the one held before.
        const int before = m_service.callCount(kFriendsPath);
        c().invalidate(p);
        const T value = runTask(c().read(p.future()));
        EXPECT_GT(m_service.callCount(kFriendsPath), before);
        return value;
    }
    std::optional<QString> savedInbox() const { return m_prefs->getString(kInboxCacheKey); }


    FakeClock m_clock;
    ScriptedShareSearch m_search;
    int m_batch = 0; // searches at once; 0: the device's own number
    // Subscriptions are kept here so that they last as long as the fixture; a handle dropped at
    // the end of its statement would leave the provider without its listener.
    std::vector<ProviderSubscription> m_subs;
};

// Only true, 1, "true" and "1" count as a set flag. Anything else falls through to the title, so a
// false flag does not clear "Adult Swim", and "yes" or 2 on a plain title stays not adult. The
// title test goes by whole words: "Essex" contains "sex" and still passes.
TEST(SharedItemAdultTest, TheFlagInAnyOfItsFormsElseTheStrictTitleTest)
{
    const struct
    {
        const char *what;
        QString title;
        std::optional<QJsonObject> extra;
        bool adult;
    } cases[] = {
        {"no extra, plain title", QStringLiteral("Alpha News"), std::nullopt, false},
        {"no extra, adult word", QStringLiteral("Late Night Sex Talk"), std::nullopt, true},
        {"no extra, filing tag", QStringLiteral("XXX-HD | Night"), std::nullopt, true},
        {"flag true", QStringLiteral("Alpha"), QJsonObject{{"isAdult", true}}, true},
        {"flag 1", QStringLiteral("Alpha"), QJsonObject{{"isAdult", 1}}, true},
        {"flag \"true\"", QStringLiteral("Alpha"), QJsonObject{{"isAdult", "true"}}, true},
        {"flag \"1\"", QStringLiteral("Alpha"), QJsonObject{{"isAdult", "1"}}, true},
        {"flag false", QStringLiteral("Alpha"), QJsonObject{{"isAdult", false}}, false},
        {"flag 0", QStringLiteral("Alpha"), QJsonObject{{"isAdult", 0}}, false},
        {"flag \"yes\"", QStringLiteral("Alpha"), QJsonObject{{"isAdult", "yes"}}, false},
        {"flag 2", QStringLiteral("Alpha"), QJsonObject{{"isAdult", 2}}, false},
        {"flag false but an adult title", QStringLiteral("Adult Swim"), QJsonObject{{"isAdult", false}}, true},
        {"an adult word inside another word", QStringLiteral("Essex Radio"), QJsonObject{}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sharedItemIsAdult(c.title, c.extra), c.adult) << c.what;
}

TEST(UnresolvedShareIdTest, OnlyTheLeadingPrefixCounts)
{
    EXPECT_TRUE(isUnresolvedShareId(QStringLiteral("unresolved:Alpha")));
    // Ties the maker of placeholder ids to the test for them; a prefix changed on one side only
    // would fail here.
    EXPECT_TRUE(isUnresolvedShareId(unresolvedShareChannel(QStringLiteral("Alpha")).streamId()));
    EXPECT_FALSE(isUnresolvedShareId(QStringLiteral("12unresolved:Alpha")));
    EXPECT_FALSE(isUnresolvedShareId(QStringLiteral("Unresolved:Alpha")));
    EXPECT_FALSE(isUnresolvedShareId(QStringLiteral("1234")));
    // A placeholder carries the shared title and nothing that would tie it to a playlist or
    // category, so rules about those have nothing to act on.
    const LiveChannel placeholder = unresolvedShareChannel(QStringLiteral("Beta TV"));
    EXPECT_EQ(placeholder.name(), "Beta TV");
    EXPECT_FALSE(placeholder.isAdult());
    EXPECT_FALSE(placeholder.categoryId());
    EXPECT_FALSE(placeholder.playlistId());
}

TEST_F(FriendsStateTest, AdultSharesAreDroppedAndUnseenRecountedInTheInboxTheSentListAndTheSavedCopy)
{
    befriend(kAnnDevice, QStringLiteral("Ann"));
    send(kAnnDevice, me(), QStringLiteral("movie"), QStringLiteral("Night Train"));
    send(kAnnDevice, me(), QStringLiteral("movie"), QStringLiteral("Late Night Sex Talk"));
    send(kAnnDevice, me(), QStringLiteral("channel"), QStringLiteral("Alpha News"));
    // After this the service has two unseen shares, "Night Train" and the adult one. Dropping the
    // adult share has to lower the count as well, or a badge would announce something the list
    // does not show.
    markSeen({QStringLiteral("Alpha News")});
    // The title is harmless and only the flag, in its text form "1", makes this share adult; the
    // sent list has to look at `extra` too.
    send(me(), kAnnDevice, QStringLiteral("movie"), QStringLiteral("Quiet Film"), QJsonObject{{"isAdult", "1"}});
    send(me(), kAnnDevice, QStringLiteral("channel"), QStringLiteral("Beta News"));

    const ShareInbox inbox = runTask(c().read(shareInboxProvider.future()));
    // Newest first: "Alpha News" was sent last and leads the list.
    EXPECT_EQ(friendsTitlesOf(inbox.shares), (QStringList{"Alpha News", "Night Train"}));
    EXPECT_EQ(inbox.unseen, 1); // the service counted 2, the adult share among them
    EXPECT_EQ(c().read(unseenSharesProvider), 1);
    EXPECT_EQ(friendsTitlesOf(runTask(c().read(sharedMoviesProvider.future()))), QStringList{"Night Train"});
    EXPECT_EQ(friendsTitlesOf(runTask(c().read(newSharesOfKindProvider(QStringLiteral("movie")).future()))), QStringList{"Night Train"});
    // A kind that is neither film nor series stands for channels. The only channel share is
    // already seen, so nothing is new.
    EXPECT_TRUE(runTask(c().read(newSharesOfKindProvider(QStringLiteral("other")).future())).isEmpty());
    EXPECT_EQ(c().read(unseenSharedChannelsProvider), 0);

    const std::optional<QString> saved = savedInbox();
    ASSERT_TRUE(saved);
    // The saved copy is the filtered inbox with its corrected count, not the service's raw answer,
    // so a later start does not bring the adult share back.
    EXPECT_EQ(ShareInbox::fromJson(QJsonDocument::fromJson(saved->toUtf8()).object()), inbox);

    EXPECT_EQ(friendsTitlesOf(runTask(c().read(sentSharesProvider.future()))), QStringList{"Beta News"});
    EXPECT_EQ(friendsTitlesOf(runTask(c().read(sentChannelsProvider.future()))), QStringList{"Beta News"});
    EXPECT_TRUE(runTask(c().read(sentMoviesProvider.future())).isEmpty());
}

TEST_F(FriendsStateTest, AnUnansweredPollKeepsTheListsAndTheSavedCopy)
{
    befriend(kAnnDevice, QStringLiteral("Ann"));
    // One request without an answer, so Carl stays in the incoming list and gives the request
    // count something to lose.
    as(kCarlDevice, {{"method", "request"}, {"code", m_service.friendCodeOf(me())}});
    send(kAnnDevice, me(), QStringLiteral("movie"), QStringLiteral("Night Train"));
    send(me(), kAnnDevice, QStringLiteral("series"), QStringLiteral("Long Story"));
    // The callback does nothing; the subscription is there to give the count a listener throughout
    // the polls below.
    m_subs.push_back(c().listen(incomingFriendRequestsProvider, [](const int *, const int &) {}));
    const ShareInbox first = runTask(c().read(shareInboxProvider.future()));
    ASSERT_EQ(friendsTitlesOf(first.shares), QStringList{"Night Train"});
    ASSERT_EQ(runTask(c().read(friendsListProvider.future())).incoming.size(), 1);
    ASSERT_EQ(runTask(c().read(sentSharesProvider.future())).size(), 1);
    EXPECT_EQ(friendsTitlesOf(runTask(c().read(sentSeriesProvider.future()))), QStringList{"Long Story"});
    const std::optional<QString> saved = savedInbox();
    ASSERT_TRUE(saved);

    // Three ways to get no usable answer: an error status, a proper reply that says no, and a
    // connection cut off. All must be told apart from an empty inbox, which would clear the lists.
    const struct
    {
        const char *what;
        std::function<void()> fail;
    } faults[] = {
        {"HTTP 500", [&] { m_service.setFault(kFriendsPath, ServiceFault{.status = 500}); }},
        {"ok false", [&] { m_service.setAnswer(kFriendsPath, QJsonObject{{"ok", false}}); }},
        {"dropped", [&] { m_service.setFault(kFriendsPath, ServiceFault{.drop = true}); }},
    };
    for (const auto &f : faults) {
        SCOPED_TRACE(f.what);
        f.fail();
        // Made anew in each round, so a write counts against the fault that caused it.
        QSignalSpy written(m_prefs.get(), &PreferencesStore::changed);
        // Compares the whole inbox, unseen count included, with the one from before the first
        // fault.
        EXPECT_EQ(poll(shareInboxProvider), first);
        EXPECT_EQ(poll(friendsListProvider).incoming.size(), 1);
        EXPECT_EQ(poll(sentSharesProvider).size(), 1);
        EXPECT_EQ(c().read(incomingFriendRequestsProvider), 1);
        EXPECT_EQ(friendsTitlesOf(runTask(c().read(sharedMoviesProvider.future()))), QStringList{"Night Train"});
        EXPECT_EQ(friendsTitlesOf(runTask(c().read(sentSeriesProvider.future()))), QStringList{"Long Story"});
        EXPECT_EQ(savedInbox(), saved);
        // Goes further than comparing the text: a saved copy overwritten and then put back would
        // also show here.
        EXPECT_TRUE(written.isEmpty());
        // A case sets either a fault or a fixed answer. Both are cleared, so the next case starts
        // from a service that answers normally.
        m_service.clearFault(kFriendsPath);
        m_service.clearAnswer(kFriendsPath);
    }

    // Answered again, an emptied inbox is what the service says.
    as(me(), {{"method", "share_delete"}, {"id", first.shares.first().id}});
    // Here the empty list is a real answer, so it replaces both the shown inbox and the saved one.
    EXPECT_TRUE(poll(shareInboxProvider).shares.isEmpty());
    EXPECT_EQ(savedInbox(), QString::fromUtf8(ShareInbox{}.toJson()));
}

TEST_F(FriendsStateTest, UntilTheServiceAnswersTheListsShowTheSavedInboxAndTheCountsAreZero)
{
    ShareInbox saved;
    const auto savedShare = [](qint64 id, const char *kind, const char *title, qint64 ts, bool seen) {
        SharedItem item;
        item.id = id;
        item.kind = QString::fromLatin1(kind);
        item.title = QString::fromLatin1(title);
        item.ts = ts;
        item.seen = seen;
        return item;
    };
    // List order and time order differ on purpose: the times are 10, 40, 30 and 50. This tells
    // apart the lists that keep the saved order from those that sort by time.
    saved.shares = {savedShare(9, "movie", "Saved Film", 10, false), savedShare(8, "channel", "Saved Channel", 40, false),
                    savedShare(7, "movie", "Newer Film", 30, false), savedShare(6, "movie", "Seen Film", 50, true)};
    saved.unseen = 3;
    m_prefs->setString(kInboxCacheKey, QString::fromUtf8(saved.toJson()));
    befriend(kAnnDevice, QStringLiteral("Ann"));
    as(kCarlDevice, {{"method", "request"}, {"code", m_service.friendCodeOf(me())}});
    send(kAnnDevice, me(), QStringLiteral("movie"), QStringLiteral("Night Train"));

    // Set before the inbox is first read, so there is no earlier value to keep and only the saved
    // copy can fill the lists.
    m_service.setFault(kFriendsPath, ServiceFault{.status = 500});
    EXPECT_TRUE(runTask(c().read(shareInboxProvider.future())).shares.isEmpty());
    EXPECT_EQ(runTask(c().read(friendsListProvider.future())), FriendList{});
    EXPECT_EQ(c().read(incomingFriendRequestsProvider), 0);
    // Zero although the saved inbox says 3: this count follows the service's answer, not the saved
    // copy.
    EXPECT_EQ(c().read(unseenSharesProvider), 0);
    // All saved films, seen or not, in the saved order.
    EXPECT_EQ(friendsTitlesOf(runTask(c().read(sharedMoviesProvider.future()))), (QStringList{"Saved Film", "Newer Film", "Seen Film"}));
    // Only unseen films, newest first: "Newer Film" at 30 comes before "Saved Film" at 10, and
    // "Seen Film" is left out in spite of its 50.
    EXPECT_EQ(friendsTitlesOf(runTask(c().read(newSharesOfKindProvider(QStringLiteral("movie")).future()))),
              (QStringList{"Newer Film", "Saved Film"}));
    EXPECT_EQ(friendsTitlesOf(runTask(c().read(newSharesOfKindProvider(QStringLiteral("anything")).future()))), QStringList{"Saved Channel"});
    EXPECT_EQ(friendsTitlesOf(runTask(c().read(newSharedChannelsProvider.future()))), QStringList{"Saved Channel"});
    // Counted from the new films listed above, so unlike the overall count it does follow the
    // saved inbox.
    EXPECT_EQ(c().read(unseenSharedMoviesProvider), 2);
    // The empty inbox shown in place of an answer must not be saved, or one failed start would
    // wipe the saved shares.
    EXPECT_EQ(savedInbox(), QString::fromUtf8(saved.toJson()));

    m_service.clearFault(kFriendsPath);
    poll(shareInboxProvider);
    poll(friendsListProvider);
    // The first real answer replaces the saved list as a whole; the four saved shares are not
    // merged with the new one.
    EXPECT_EQ(friendsTitlesOf(runTask(c().read(sharedMoviesProvider.future()))), QStringList{"Night Train"});
    EXPECT_EQ(c().read(incomingFriendRequestsProvider), 1);
    EXPECT_EQ(c().read(unseenSharesProvider), 1);
}

TEST_F(FriendsStateTest, ADamagedSavedInboxIsNone)
{
    // The last two texts are well formed but hold an array and a string where an object is
    // expected. Each must read as no inbox rather than an empty one.
    for (const char *text : {"", "not json", "[1,2]", "\"text\""}) {
        m_prefs->setString(kInboxCacheKey, QString::fromUtf8(text));
        // The provider may still hold the result of the previous text; dropping it forces a fresh
        // read of the preference.
        c().invalidate(cachedShareInboxProvider);
        EXPECT_FALSE(runTask(c().read(cachedShareInboxProvider.future()))) << text;
    }
}

// --- The resolution and its saved answers ---

class ShareResolutionTest : public FriendsStateTest
{
protected:
    // Blocks until the resolution is done, so it does not suit held searches: nothing would
    // advance the clock meanwhile. Tests that hold them start `resolveShareChannels` themselves.
    QList<ShareChannelPair> resolve(const QString &playlistId, const QList<ShareChannelRecord> &records)
    {
        return runTask(resolveShareChannels(c(), playlistId, records));
    }
    // A missing or unreadable preference comes back as an empty object, so looking up a key in it
    // is fine either way.
    QJsonObject cacheOf(const QString &playlistId)
    {
        return QJsonDocument::fromJson(m_prefs->getString(shareResolveCacheKey(playlistId)).value_or(QString()).toUtf8()).object();
    }
    void later(qint64 ms) { m_clock.advanceMs(ms); }
};

// Checks both sides of each limit. A hit is asked again at 6 days 23 hours and then at 7 days; a
// miss at 1 hour 59 minutes and then at 2 hours. An entry whose age equals the limit has already
// expired.
TEST_F(ShareResolutionTest, HitsLastUnderSevenDaysAndMissesUnderTwoHours)
{
    m_search.answers[QStringLiteral("Alpha One")] = {shareChannel(QStringLiteral("11"), QStringLiteral("Alpha One"))};
    const QList<ShareChannelRecord> hit{shareRecord(QStringLiteral("Alpha One"))};
    const QList<ShareChannelRecord> miss{shareRecord(QStringLiteral("Nowhere TV"))};
    const struct
    {
        const char *what;
        QList<ShareChannelRecord> records;
        qint64 justUnder;
        qint64 limit;
    } cases[] = {
        {"hit", hit, 6 * kShareDayMs + 23 * kShareHourMs, 7 * kShareDayMs},
        {"miss", miss, kShareHourMs + 59 * kShareMinuteMs, 2 * kShareHourMs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A playlist id of its own gives each case a separate cache, so neither finds the other's
        // answers.
        const QString playlist = QString::fromLatin1(c.what);
        m_search.asked.clear();
        const QList<ShareChannelPair> first = resolve(playlist, c.records);
        // Measured, not assumed to be 1, because a title without a match may be searched under
        // several forms before it is given up.
        const int cold = int(m_search.asked.size());
        ASSERT_GE(cold, 1);
        later(c.justUnder);
        const QList<ShareChannelPair> cached = resolve(playlist, c.records);
        EXPECT_EQ(m_search.asked.size(), cold);
        EXPECT_EQ(shareIdsOf(cached), shareIdsOf(first));
        // Adds only the remainder, for a hit 1 hour. The second search therefore also proves that
        // reading a saved answer does not renew it; otherwise the entry would be just 1 hour old
        // here.
        later(c.limit - c.justUnder);
        resolve(playlist, c.records);
        EXPECT_EQ(m_search.asked.size(), 2 * cold);
    }
    EXPECT_EQ(shareIdsOf(resolve(QStringLiteral("miss"), miss)), QStringList{"unresolved:Nowhere TV"});
    // A miss is saved as an entry with an explicit null. `isNull` is false for a key that is
    // absent, so this also proves that the entry exists.
    EXPECT_TRUE(cacheOf(QStringLiteral("miss")).value(QStringLiteral("Ann|Nowhere TV")).toObject().value(QStringLiteral("ch")).isNull());
}

TEST_F(ShareResolutionTest, NineMissesGoAsFourFourAndOneNeverMoreThanFourAtOnce)
{
    m_search.held = true;
    QList<ShareChannelRecord> records;
    for (int i = 1; i <= 9; ++i) {
        records.append(shareRecord(QStringLiteral("Channel %1").arg(i)));
        // Each title has an answer under its exact text, so a record costs one search. A miss
        // would add further searches and upset the wave sizes.
        m_search.answers[records.last().title] = {shareChannel(QString::number(i), records.last().title)};
    }
    auto resolving = resolveShareChannels(c(), QStringLiteral("p"), records);
    QList<int> waves;
    for (int wave = 0; wave < 3; ++wave) {
        ASSERT_TRUE(waitUntil([&] { return m_clock.pendingSleeps() > 0; }));
        // The wait above ends with the first sleeping search; this lets the rest of the wave start
        // before it is counted.
        spin(0);
        waves.append(m_clock.pendingSleeps());
        // One second ends every search of the wave, and the next wave can start only after that.
        // Nine records in batches of four give 4, 4 and 1.
        m_clock.advance(std::chrono::seconds(1));
    }
    const QList<ShareChannelPair> out = runTask(std::move(resolving));
    EXPECT_EQ(waves, (QList<int>{4, 4, 1}));
    EXPECT_EQ(m_search.mostRunning, 4);
    EXPECT_EQ(out.size(), 9);
}

class LowRamShareResolutionTest : public ShareResolutionTest
{
protected:
    // Set in the constructor because the overrides are built during set-up, before the test body
    // runs.
    LowRamShareResolutionTest() { m_batch = 1; }
};

TEST_F(LowRamShareResolutionTest, OneSearchRunsAtATime)
{
    m_search.held = true;
    for (const QString &title : {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")})
        m_search.answers[title] = {shareChannel(title, title)};
    auto resolving = resolveShareChannels(c(), QStringLiteral("p"), {shareRecord(QStringLiteral("One")), shareRecord(QStringLiteral("Two")), shareRecord(QStringLiteral("Three"))});
    for (int wave = 0; wave < 3; ++wave) {
        ASSERT_TRUE(waitUntil([&] { return m_clock.pendingSleeps() > 0; }));
        // With a batch of one, a second sleeper would mean that two searches overlap. Three
        // rounds, one for each title, finish the whole resolution.
        EXPECT_EQ(m_clock.pendingSleeps(), 1);
        m_clock.advance(std::chrono::seconds(1));
    }
    EXPECT_EQ(runTask(std::move(resolving)).size(), 3);
    EXPECT_EQ(m_search.mostRunning, 1);
    // One at a time, the searches also keep the order of the records.
    EXPECT_EQ(m_search.asked, (QStringList{"One", "Two", "Three"}));
}

TEST_F(ShareResolutionTest, WithEveryRecordAnsweredThePreferenceIsLeftAsItIs)
{
    m_search.answers[QStringLiteral("Alpha One")] = {shareChannel(QStringLiteral("11"), QStringLiteral("Alpha One"))};
    // Leaves two saved entries behind, a hit for "Alpha One" and a miss for "Gone TV".
    resolve(QStringLiteral("p"), {shareRecord(QStringLiteral("Alpha One")), shareRecord(QStringLiteral("Gone TV"))});
    const std::optional<QString> before = m_prefs->getString(shareResolveCacheKey(QStringLiteral("p")));
    ASSERT_TRUE(before);
    // Created after the first resolution, so the write that one makes is not counted.
    QSignalSpy written(m_prefs.get(), &PreferencesStore::changed);
    m_search.asked.clear();
    // "Gone TV" is no longer shared; its entry stays until a search writes the cache again.
    const QList<ShareChannelPair> out = resolve(QStringLiteral("p"), {shareRecord(QStringLiteral("Alpha One"))});
    EXPECT_EQ(shareIdsOf(out), QStringList{"11"});
    EXPECT_TRUE(m_search.asked.isEmpty());
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(m_prefs->getString(shareResolveCacheKey(QStringLiteral("p"))), before);

    // "New TV" needs a search, so the cache is written again, now with the records of this call
    // only. That is when the entry for "Gone TV" goes.
    resolve(QStringLiteral("p"), {shareRecord(QStringLiteral("Alpha One")), shareRecord(QStringLiteral("New TV"))});
    EXPECT_EQ(cacheOf(QStringLiteral("p")).keys(), (QStringList{"Ann|Alpha One", "Ann|New TV"}));
}

// The match is found while resolving for "A" but belongs to "B". The saved answer has to keep that
// playlist id, or the channel would come back from the cache without it and could be taken for one
// of A's.
TEST_F(ShareResolutionTest, AMatchOnAnotherPlaylistStaysThatPlaylistsAfterACacheRound)
{
    m_search.answers[QStringLiteral("Beta Sport")] = {shareChannel(QStringLiteral("77"), QStringLiteral("Beta Sport HD"), QStringLiteral("B"))};
    const QList<ShareChannelRecord> records{shareRecord(QStringLiteral("Beta Sport"))};
    const QList<ShareChannelPair> searched = resolve(QStringLiteral("A"), records);
    const QList<ShareChannelPair> cached = resolve(QStringLiteral("A"), records);
    // One search for two resolutions: the second result was rebuilt from the saved answer, and
    // that is the one checked below.
    EXPECT_EQ(m_search.asked.size(), 1);
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached.first().channel.playlistId(), std::optional<QString>(QStringLiteral("B")));
    EXPECT_EQ(cached.first().channel.streamId(), searched.first().channel.streamId());
    EXPECT_EQ(cached.first().channel.categoryId(), std::optional<QString>(QStringLiteral("7")));
    EXPECT_EQ(cached.first().name, "Ann");
}

// Five records give two rows. The repeated "Alpha One" folds into the first, and "Alpha One HD"
// does too, since its channel 12 bears the same name; the first, channel 11, is kept. Bo's share
// has another sender and keeps its own row.
TEST_F(ShareResolutionTest, RowsAreOnePerNameAndChannelNameAndBlankTitlesGiveNone)
{
    m_search.answers[QStringLiteral("Alpha One")] = {shareChannel(QStringLiteral("11"), QStringLiteral("Alpha One"))};
    m_search.answers[QStringLiteral("Alpha One HD")] = {shareChannel(QStringLiteral("12"), QStringLiteral("Alpha One"))};
    const QList<ShareChannelPair> out = resolve(QStringLiteral("p"), {
                                                                         shareRecord(QStringLiteral("Alpha One")),
                                                                         shareRecord(QStringLiteral("Alpha One")),
                                                                         shareRecord(QStringLiteral("Alpha One HD")),
                                                                         shareRecord(QStringLiteral("Alpha One"), QStringLiteral("Bo")),
                                                                         shareRecord(QStringLiteral("   ")),
                                                                     });
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out.at(0).name, "Ann");
    EXPECT_EQ(out.at(0).channel.streamId(), "11");
    EXPECT_EQ(out.at(1).name, "Bo");
    // A blank title leaves no saved miss either, so the cache does not fill with entries that can
    // never match.
    EXPECT_FALSE(cacheOf(QStringLiteral("p")).contains(QStringLiteral("Ann|   ")));
}

TEST_F(ShareResolutionTest, WithoutAPlaylistNothingIsReadOrWritten)
{
    // Plants a fresh miss under the key an empty playlist id would give. If it were read, the
    // result would be the placeholder; getting channel 11 proves that it was not.
    m_prefs->setString(shareResolveCacheKey(QString()), QStringLiteral("{\"Ann|Alpha One\":{\"ch\":null,\"at\":%1}}").arg(m_clock.nowMs()));
    // Starts after the planting above, which is itself a write.
    QSignalSpy written(m_prefs.get(), &PreferencesStore::changed);
    m_search.answers[QStringLiteral("Alpha One")] = {shareChannel(QStringLiteral("11"), QStringLiteral("Alpha One"))};
    EXPECT_EQ(shareIdsOf(resolve(QString(), {shareRecord(QStringLiteral("Alpha One"))})), QStringList{"11"});
    EXPECT_EQ(m_search.asked.size(), 1);
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(ShareResolutionTest, ASearchFindingNothingUnderThePlainTitleTriesTheTitleAndThenTheSharedId)
{
    const QString title = QStringLiteral("UK: Gamma [FHD]");
    // Only the full title has answers, and neither name resembles it, so the shared id 502 is what
    // picks the second channel over the first.
    m_search.answers[title] = {shareChannel(QStringLiteral("501"), QStringLiteral("Other Name")), shareChannel(QStringLiteral("502"), QStringLiteral("Else"))};
    ShareChannelRecord withId = shareRecord(title);
    withId.refId = QStringLiteral("502");
    const QList<ShareChannelPair> out = resolve(QStringLiteral("p"), {withId});
    ASSERT_EQ(m_search.asked.size(), 2);
    // Checks only that the first query is a different form of the title, without fixing the exact
    // cleaned text.
    EXPECT_NE(m_search.asked.first(), title);
    EXPECT_EQ(m_search.asked.last(), title);
    EXPECT_EQ(shareIdsOf(out), QStringList{"502"});
}

// The queries go from narrow to wide: the title without its prefix, the full title, then its
// longest word. Of the channels found for "alpha", 32 matches because "1" and "One" count as equal
// and the FHD and HD tags do not matter; sharing one word, as 31 does, is not enough.
TEST_F(ShareResolutionTest, ATitleTheSearchCannotFindIsMatchedAmongTheChannelsOfItsLongestWord)
{
    m_search.answers[QStringLiteral("alpha")] = {shareChannel(QStringLiteral("31"), QStringLiteral("Alpha Sports HD")),
                                                 shareChannel(QStringLiteral("32"), QStringLiteral("Alpha News One HD"))};
    const QList<ShareChannelPair> out = resolve(QStringLiteral("p"), {shareRecord(QStringLiteral("UK: Alpha News 1 FHD"))});
    EXPECT_EQ(m_search.asked, (QStringList{"Alpha News 1 FHD", "UK: Alpha News 1 FHD", "alpha"}));
    EXPECT_EQ(shareIdsOf(out), QStringList{"32"});

    m_search.asked.clear();
    // This title has nothing to strip, so it is asked once and not twice. Its longest word is
    // "weather"; "alpha" is not tried, although the table has answers for it, and the share ends
    // as a placeholder.
    EXPECT_EQ(shareIdsOf(resolve(QStringLiteral("p"), {shareRecord(QStringLiteral("Alpha Weather"))})), QStringList{"unresolved:Alpha Weather"});
    EXPECT_EQ(m_search.asked, (QStringList{"Alpha Weather", "weather"}));
}

TEST_F(ShareResolutionTest, ReceivedChannelsListOnlyOnceSeenWithTheirSendersAndPlaceholders)
{
    // The list resolves against the active playlist, so one has to exist; its id also names the
    // cache checked further down.
    addRow(QStringLiteral("pA"), true, 0);
    befriend(kAnnDevice, QStringLiteral("Ann"));
    befriend(kCarlDevice, QStringLiteral("Carl"));
    m_search.answers[QStringLiteral("Alpha One")] = {shareChannel(QStringLiteral("11"), QStringLiteral("Alpha One"))};
    send(kAnnDevice, me(), QStringLiteral("channel"), QStringLiteral("Alpha One"));
    send(kCarlDevice, me(), QStringLiteral("channel"), QStringLiteral("Alpha One"));
    send(kAnnDevice, me(), QStringLiteral("channel"), QStringLiteral("Nowhere TV"));
    send(kAnnDevice, me(), QStringLiteral("channel"), QStringLiteral("Not Seen Yet"));
    // "Not Seen Yet" is left out on purpose. An unseen share must not even be searched for, which
    // the check on `asked` confirms.
    markSeen({QStringLiteral("Alpha One"), QStringLiteral("Nowhere TV")});
    m_subs.push_back(c().listen(sharedChannelSendersProvider, [](const auto *, const auto &) {}));

    const QList<LiveChannel> listed = runTask(c().read(resolvedSharedChannelsProvider.future()));
    QStringList ids;
    for (const LiveChannel &ch : listed)
        ids.append(ch.streamId());
    // Newest first: the placeholder, Carl's, then Ann's copy of the same channel.
    EXPECT_EQ(ids, (QStringList{"unresolved:Nowhere TV", "11", "11"}));
    EXPECT_FALSE(m_search.asked.contains(QStringLiteral("Not Seen Yet")));
    // The map may still be empty when the list is ready, so it is awaited separately.
    ASSERT_TRUE(waitUntil([&] { return !c().read(sharedChannelSendersProvider).isEmpty(); }));
    const QHash<QString, QString> senders = c().read(sharedChannelSendersProvider);
    // The map holds one name for each channel id. Both Ann and Carl sent channel 11, and Ann's,
    // the older share and the later row, is the name that stands.
    EXPECT_EQ(senders.value(QStringLiteral("11")), "Ann");
    EXPECT_EQ(senders.value(QStringLiteral("unresolved:Nowhere TV")), "Ann");
    EXPECT_TRUE(m_prefs->getString(shareResolveCacheKey(QStringLiteral("pA"))));

    // A hidden channel of the active playlist leaves the list; the placeholder stays.
    runTask(c().read(hiddenChannelsProvider.notifier()).hide(QStringLiteral("11")));
    // Both rows of channel 11 go together, since hiding is by channel id and not by sender. The
    // wait is for the size because the list is built again after the change.
    const std::optional<QList<LiveChannel>> hidden =
        settledValue(resolvedSharedChannelsProvider, [](const QList<LiveChannel> &l) { return l.size() == 1; });
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->first().streamId(), "unresolved:Nowhere TV");
}

TEST_F(ShareResolutionTest, SentChannelsListEverySentShareWithItsRecipient)
{
    addRow(QStringLiteral("pA"), true, 0);
    befriend(kAnnDevice, QStringLiteral("Ann"));
    befriend(kCarlDevice, QStringLiteral("Carl"));
    m_search.answers[QStringLiteral("Alpha One")] = {shareChannel(QStringLiteral("11"), QStringLiteral("Alpha One"))};
    m_search.answers[QStringLiteral("Beta Two")] = {shareChannel(QStringLiteral("22"), QStringLiteral("Beta Two"))};
    send(me(), kAnnDevice, QStringLiteral("channel"), QStringLiteral("Alpha One"));
    send(me(), kCarlDevice, QStringLiteral("channel"), QStringLiteral("Beta Two"));
    // A film among the sent shares, which must not turn up as a channel; the size of 2 below
    // depends on it.
    send(me(), kCarlDevice, QStringLiteral("movie"), QStringLiteral("Night Train"));
    m_subs.push_back(c().listen(sentChannelRecipientsProvider, [](const auto *, const auto &) {}));
    runTask(c().read(sentSharesProvider.future()));

    // The wait is for both channels, because the list may pass through shorter values while the
    // shares are still being resolved.
    const std::optional<QList<LiveChannel>> listed =
        settledValue(resolvedSentChannelsProvider, [](const QList<LiveChannel> &l) { return l.size() == 2; });
    ASSERT_TRUE(listed);
    // Newest first, as with received shares: "Beta Two" was sent after "Alpha One".
    EXPECT_EQ(listed->at(0).streamId(), "22");
    EXPECT_EQ(listed->at(1).streamId(), "11");
    ASSERT_TRUE(waitUntil([&] { return c().read(sentChannelRecipientsProvider).size() == 2; }));
    const QHash<QString, QString> recipients = c().read(sentChannelRecipientsProvider);
    // Each channel went to a different friend, so swapped or shared recipients would show up here.
    EXPECT_EQ(recipients.value(QStringLiteral("11")), "Ann");
    EXPECT_EQ(recipients.value(QStringLiteral("22")), "Carl");
}

} // namespace
} // namespace zv::test
