// The channel logo state against a loopback stand-in of the maker's logo directory, with its
// batch and save timers on a fake clock and its cache file in a folder of the test's own.

#include "state/channel_logo_state.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/reactive/provider_container.h"
#include "support/logo_directory_host.h"
#include "support/run_task.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

using json = nlohmann::ordered_json;
using test::LogoCall;

// Holds the parts the logo tests share: the logo state reads m_clock, m_host answers its calls,
// and m_dir holds its cache file. The state is reached through free functions and so outlives any
// one test, which is why it is reset on both sides of each. m_ref and m_screen stand for the
// container and the screen that priming is done for.
class ChannelLogoStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a valid folder cacheFile() would name no usable path. A fatal failure here keeps
        // the test body from running, while TearDown still does.
        ASSERT_TRUE(m_dir.isValid());
        setMakerServiceBase(m_host.base());
        resetChannelLogoStateForTests(m_clock, cacheFile());
    }
    void TearDown() override
    {
        // m_clock is destroyed with the fixture, so the state is handed the system clock, and no
        // cache file, before that happens.
        resetChannelLogoStateForTests(systemClock(), QString());
        setMakerServiceBase(QUrl());
    }

    QString cacheFile() const { return m_dir.filePath(QStringLiteral("channel_logos.json")); }
    QByteArray fileText() const
    {
        // A missing file and an empty one both read as an empty array, so a test can poll this
        // before the first save has happened.
        QFile file(cacheFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QByteArray &text) const
    {
        // QFile closes when the helper returns, so the text is on disk before a test calls
        // loadChannelLogoCache(). The ASSERT ends only this helper, not the test that called it.
        QFile file(cacheFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Moves the fake clock on in small steps, letting answers arrive in between, until `done`.
    bool runClockUntil(const std::function<bool()> &done)
    {
        // The limit runs on real time, since the host's answers take real time however far m_clock
        // is moved. After ten seconds `done` is asked one last time, so a stuck test fails its
        // ASSERT instead of hanging.
        QDeadlineTimer deadline(std::chrono::seconds(10));
        while (!done()) {
            if (deadline.hasExpired())
                return done();
            // At 50 ms a step, the 250 ms batch wait is over after five rounds. The spin in each
            // round runs the event loop, through which timers and network answers are delivered.
            m_clock.advanceMs(50);
            test::spin(2);
        }
        return true;
    }
    // Primes by name alone, with no channel id, and returns only when the whole priming task has
    // ended. A test can therefore check the host's calls and the stored logos straight afterwards.
    void prime(QObject *screen, ProviderContainer &ref, const QStringList &names)
    {
        QList<LogoChannel> channels;
        for (const QString &name : names)
            channels.append(LogoChannel{std::nullopt, name});
        test::runTask(primeChannelLogos(screen, ref, channels));
    }
    // Takes the key, meaning the trimmed lower-case name, not the name as written. Tests that set
    // no rule compare against this too, so it has to match the address LogoDirectoryHost gives by
    // default.
    static QString logoOf(const QString &key) { return QStringLiteral("https://logos.test/%1.png").arg(key); }

    FakeClock m_clock;
    QTemporaryDir m_dir;
    test::LogoDirectoryHost m_host;
    ProviderContainer m_ref;
    QObject m_screen;
};

// Checks both the wait and the split. Half the names come at 0 ms and half at 200 ms, yet the
// batch is due at 250 ms: nothing is out at 249 and one call is at 250. A wait restarted by every
// name would end only at 450 ms. The 700 names then go out as 300, 300 and 100.
TEST_F(ChannelLogoStateTest, SevenHundredNamesGoOutAsThreeBatchesEachAfterThePreviousAnswer)
{
    // The delay holds each answer back long enough to show whether the next batch waits for it.
    // With instant answers, waiting and not waiting would look the same.
    m_host.setAnswerDelayMs(300);
    QStringList names;
    for (int i = 0; i < 700; ++i)
        names << QStringLiteral("Channel %1").arg(i);
    for (int i = 0; i < 350; ++i)
        requestChannelLogo(names[i]);
    m_clock.advanceMs(200);
    for (int i = 350; i < 700; ++i)
        requestChannelLogo(names[i]);
    m_clock.advanceMs(49);
    test::spin(20);
    EXPECT_EQ(m_host.callCount(), 0) << "the batch waits 250 ms from the first name";

    m_clock.advanceMs(1);
    ASSERT_TRUE(test::waitUntil([&] { return m_host.callCount() == 1; }));
    // However long the first answer takes, the next batch waits for it.
    m_clock.advanceMs(5'000);
    // Spins for less than the 300 ms answer delay, so the first batch is still unanswered when the
    // count is checked.
    test::spin(50);
    EXPECT_EQ(m_host.callCount(), 1);

    // The last name travels in the third batch, so once its logo is known all three batches have
    // been answered.
    ASSERT_TRUE(runClockUntil([&] { return canonicalLogoFor(names.last()).has_value(); }));
    const QList<LogoCall> calls = m_host.calls();
    ASSERT_EQ(calls.size(), 3);
    QStringList asked;
    for (const LogoCall &call : calls)
        asked += call.sids();
    EXPECT_EQ(calls[0].channels.size(), 300);
    EXPECT_EQ(calls[1].channels.size(), 300);
    EXPECT_EQ(calls[2].channels.size(), 100);
    QStringList keys;
    // The sid sent to the host is the lower-case key, so "Channel 0" is expected as "channel 0".
    for (const QString &name : names)
        keys << name.toLower();
    EXPECT_EQ(asked, keys) << "in the order they were asked";
    // The host stamps calls in microseconds: 300'000 is the 300 ms answer delay. A smaller gap
    // would mean that two batches were under way together.
    for (int i = 1; i < 3; ++i)
        EXPECT_GE(calls[i].receivedMicros - calls[i - 1].receivedMicros, 300'000) << "batch " << i << " went out before the answer";
    // The revision rises once per batch that brought logos, not once per name: three batches give
    // 3, not 700.
    EXPECT_EQ(channelLogoRevision(), 3);
    EXPECT_EQ(canonicalLogoFor(names.first()), (ChannelLogo{logoOf(QStringLiteral("channel 0")), false}));
}

TEST_F(ChannelLogoStateTest, ANameAskedWhileABatchIsOutGoesOnceThatBatchIsAnswered)
{
    m_host.setAnswerDelayMs(300);
    requestChannelLogo(QStringLiteral("Alpha"));
    m_clock.advanceMs(250);
    ASSERT_TRUE(test::waitUntil([&] { return m_host.callCount() == 1; }));
    requestChannelLogo(QStringLiteral("Beta"));
    // Four times the 250 ms batch wait passes for "Beta", so only the unanswered call for "Alpha"
    // can be holding it back.
    m_clock.advanceMs(1'000);
    test::spin(50);
    EXPECT_EQ(m_host.callCount(), 1);

    ASSERT_TRUE(runClockUntil([&] { return canonicalLogoFor(QStringLiteral("Beta")).has_value(); }));
    const QList<LogoCall> calls = m_host.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].sids(), QStringList{QStringLiteral("beta")});
    EXPECT_GE(calls[1].receivedMicros - calls[0].receivedMicros, 300'000);
}

// Priming cuts its list into chunks of 400, where single requests are batched by 300, and needs no
// clock steps to send them. It too sends one chunk at a time, as the gap of at least 200 ms
// between the two calls shows.
TEST_F(ChannelLogoStateTest, PrimingFourHundredFiftyNamesAsksFourHundredThenFifty)
{
    m_host.setAnswerDelayMs(200);
    QList<LogoChannel> channels;
    // The ids carry spaces and capitals on purpose: " EPG.400 " has to reach the host as
    // "epg.400". Number 400 is the first channel of the second chunk, since counting starts at 0.
    for (int i = 0; i < 450; ++i)
        channels.append(LogoChannel{QStringLiteral(" EPG.%1 ").arg(i), QStringLiteral("Prime %1").arg(i)});
    test::runTask(primeChannelLogos(&m_screen, m_ref, channels));

    const QList<LogoCall> calls = m_host.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].channels.size(), 400);
    EXPECT_EQ(calls[1].channels.size(), 50);
    EXPECT_GE(calls[1].receivedMicros - calls[0].receivedMicros, 200'000) << "the second chunk went out before the first answer";
    EXPECT_EQ(calls[1].channels.first().sid, QStringLiteral("prime 400"));
    EXPECT_EQ(calls[1].channels.first().id, QStringLiteral("epg.400"));
    for (const LogoChannel &channel : channels)
        ASSERT_TRUE(canonicalLogoFor(channel.name).has_value()) << channel.name.toStdString();
    // Two chunks brought logos, but the container's revision goes up by one for the whole priming.
    // Single requests differ, raising channelLogoRevision() with each batch.
    EXPECT_EQ(m_ref.read(channelLogoRevisionProvider), 1) << "raised once for the whole list";
}

TEST_F(ChannelLogoStateTest, APrimingListAsksEachKeyOnceWithItsLastChannel)
{
    // The first and last entries share the key "bbc one". The key keeps the place of its first
    // entry, ahead of "film4", but takes id and name from the last, so "bbc1.b" is sent and
    // "bbc1.a" is not. The blank name has no key and is dropped.
    const QList<LogoChannel> channels{
        {QStringLiteral("bbc1.a"), QStringLiteral(" BBC One ")},
        {QStringLiteral("film4"), QStringLiteral("Film4")},
        {std::nullopt, QStringLiteral("  ")},
        {QStringLiteral("BBC1.B"), QStringLiteral("bbc one")},
    };
    test::runTask(primeChannelLogos(&m_screen, m_ref, channels));
    ASSERT_EQ(m_host.callCount(), 1);
    const LogoCall call = m_host.calls().first();
    ASSERT_EQ(call.sids(), (QStringList{QStringLiteral("bbc one"), QStringLiteral("film4")}));
    EXPECT_EQ(call.channels[0].id, QStringLiteral("bbc1.b"));
    EXPECT_EQ(call.channels[0].name, QStringLiteral("bbc one"));

    // Known names are not asked again.
    test::runTask(primeChannelLogos(&m_screen, m_ref, channels));
    EXPECT_EQ(m_host.callCount(), 1);
}

// A priming raises the container's revision only if it brought a logo and its screen is still
// there to show it. A plain object counts as shown while it exists; a QQuickItem must also be in a
// window.
TEST_F(ChannelLogoStateTest, OnlyAScreenStillShownHearsThatItsPrimingBroughtLogos)
{
    QQuickWindow window;
    enum class Caller { Object, Item, ItemInWindow };
    const struct
    {
        const char *what;
        Caller caller;
        bool deletedMeanwhile;
        bool logoFound;
        int raised;
    } cases[] = {
        {"an object that stays", Caller::Object, false, true, 1},
        {"an object deleted while asking", Caller::Object, true, true, 0},
        {"an item in a window", Caller::ItemInWindow, false, true, 1},
        {"an item without a window", Caller::Item, false, true, 0},
        {"no logo found", Caller::Object, false, false, 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The rule is replaced for each case, and answers every name alike: one fixed logo, or
        // none.
        m_host.setRule([found = c.logoFound](const QString &) -> std::optional<test::DirectoryLogo> {
            if (!found)
                return std::nullopt;
            return test::DirectoryLogo{QStringLiteral("https://logos.test/x.png"), false};
        });
        // A fresh container per case starts the revision at 0, so `raised` is the effect of this
        // case alone.
        ProviderContainer ref;
        std::unique_ptr<QObject> screen;
        if (c.caller == Caller::Object) {
            screen = std::make_unique<QObject>();
        } else {
            auto item = std::make_unique<QQuickItem>();
            // setParentItem sets the visual parent and so puts the item in the window. Ownership
            // stays with the unique_ptr, which deletes the item at the end of the round while the
            // window lives on.
            if (c.caller == Caller::ItemInWindow)
                item->setParentItem(window.contentItem());
            screen = std::move(item);
        }
        // Every case needs a name of its own, "Case 1" to "Case 5". A name that has been answered
        // is not asked again, so a repeated one would bring no logo and leave the revision at 0
        // for the wrong reason.
        auto priming = primeChannelLogos(screen.get(), ref, {LogoChannel{std::nullopt, QStringLiteral("Case %1").arg(++n)}});
        // The priming is already under way here and waiting for its answer, so the screen
        // disappears in the middle of it.
        if (c.deletedMeanwhile)
            screen.reset();
        test::runTask(std::move(priming));
        EXPECT_EQ(ref.read(channelLogoRevisionProvider), c.raised);
    }
}

TEST_F(ChannelLogoStateTest, AfterAFailedCallTheNamesAreAskedAgain)
{
    m_host.failNext(1, 500);
    requestChannelLogo(QStringLiteral("Alpha"));
    ASSERT_TRUE(runClockUntil([&] { return m_host.callCount() == 1; }));
    // The next request once the failure is in asks again.
    ASSERT_TRUE(runClockUntil([&] {
        // The host counts a call on receiving it, before the state has heard of the failure. A
        // single request made here could still find "Alpha" marked as under way and be ignored, so
        // it is repeated in each round until a second call shows up.
        requestChannelLogo(QStringLiteral("Alpha"));
        return m_host.callCount() == 2;
    }));
    ASSERT_TRUE(runClockUntil([&] { return canonicalLogoFor(QStringLiteral("alpha")).has_value(); }));
    EXPECT_EQ(channelLogoRevision(), 1) << "a failure brings no logo";

    m_host.failNext(1, 503);
    prime(&m_screen, m_ref, {QStringLiteral("Beta")});
    EXPECT_FALSE(canonicalLogoFor(QStringLiteral("Beta")).has_value());
    // The container's revision is separate from channelLogoRevision(): the batch for "Alpha"
    // raised that one to 1 and left this one at 0. The failed priming does not raise it either.
    EXPECT_EQ(m_ref.read(channelLogoRevisionProvider), 0);
    prime(&m_screen, m_ref, {QStringLiteral("Beta")});
    // Two calls for "Alpha" and two for "Beta", each name failing once and then succeeding.
    ASSERT_EQ(m_host.callCount(), 4);
    EXPECT_EQ(m_host.calls().last().sids(), QStringList{QStringLiteral("beta")});
    EXPECT_TRUE(canonicalLogoFor(QStringLiteral("Beta")).has_value());
    EXPECT_EQ(m_ref.read(channelLogoRevisionProvider), 1);
}

TEST_F(ChannelLogoStateTest, ANameWithoutALogoIsNotAskedAgainThisRun)
{
    m_host.setRule([](const QString &sid) -> std::optional<test::DirectoryLogo> {
        if (sid.startsWith(QLatin1String("silent")))
            return std::nullopt;
        return test::DirectoryLogo{logoOf(sid), false};
    });
    requestChannelLogo(QStringLiteral("Silent TV"));
    requestChannelLogo(QStringLiteral("Loud TV"));
    // Both names leave in one batch, so when the logo for "Loud TV" is in, the host has also
    // answered that "Silent TV" has none. Only after that does the missing logo count as known.
    ASSERT_TRUE(runClockUntil([&] { return canonicalLogoFor(QStringLiteral("Loud TV")).has_value(); }));
    EXPECT_FALSE(canonicalLogoFor(QStringLiteral("Silent TV")).has_value());

    requestChannelLogo(QStringLiteral("silent tv "));
    m_clock.advanceMs(1'000);
    test::spin(20);
    prime(&m_screen, m_ref, {QStringLiteral("SILENT TV")});
    EXPECT_EQ(m_host.callCount(), 1) << "neither path asks again";
    // A known name is left out of a priming without holding up the rest: of the two, just "other"
    // is sent.
    prime(&m_screen, m_ref, {QStringLiteral("Silent TV"), QStringLiteral("Other")});
    ASSERT_EQ(m_host.callCount(), 2);
    EXPECT_EQ(m_host.calls().last().sids(), QStringList{QStringLiteral("other")});

    // Answered through priming, then requested singly.
    prime(&m_screen, m_ref, {QStringLiteral("Silent Radio")});
    ASSERT_EQ(m_host.callCount(), 3);
    requestChannelLogo(QStringLiteral("silent radio"));
    m_clock.advanceMs(1'000);
    test::spin(20);
    EXPECT_EQ(m_host.callCount(), 3);
}

TEST_F(ChannelLogoStateTest, SpellingsOfOneNameShareOneEntry)
{
    // The first three spellings share the key "bbc one" and the last two are blank, so five
    // requests lead to one channel in one call. The first spelling is the one sent, whereas a
    // priming list sends the last.
    for (const char *name : {" BBC One ", "bbc one", "BBC ONE", "   ", ""})
        requestChannelLogo(QString::fromLatin1(name));
    ASSERT_TRUE(runClockUntil([&] { return canonicalLogoFor(QStringLiteral("bbc one")).has_value(); }));
    ASSERT_EQ(m_host.callCount(), 1);
    const LogoCall call = m_host.calls().first();
    ASSERT_EQ(call.channels.size(), 1);
    EXPECT_EQ(call.channels[0].sid, QStringLiteral("bbc one"));
    EXPECT_EQ(call.channels[0].id, QString());
    EXPECT_EQ(call.channels[0].name, QStringLiteral(" BBC One ")) << "the name as the first caller wrote it";

    const ChannelLogo expected{logoOf(QStringLiteral("bbc one")), false};
    EXPECT_EQ(canonicalLogoFor(QStringLiteral(" BBC One ")), expected);
    EXPECT_EQ(canonicalLogoFor(QStringLiteral("BBC ONE")), expected);
    EXPECT_FALSE(canonicalLogoFor(QStringLiteral("  ")).has_value());
    m_clock.advanceMs(1'000);
    test::spin(20);
    EXPECT_EQ(m_host.callCount(), 1);
}

// Follows the save timer on the fake clock. The first batch is answered at 250 ms and the second
// at 2500 ms. A timer left running from the first would save at 3250 ms, but at 5499 ms there is
// still no file and at 5500 ms there is, so each batch starts the 3 s anew.
TEST_F(ChannelLogoStateTest, TheFileHoldsOnlyLogosThreeSecondsAfterTheLastBatchAndIsEmptiedByAClear)
{
    m_host.setRule([](const QString &sid) -> std::optional<test::DirectoryLogo> {
        if (sid.startsWith(QLatin1String("no ")))
            return std::nullopt;
        return test::DirectoryLogo{logoOf(sid), sid.startsWith(QLatin1String("plate"))};
    });
    for (const char *name : {"Alpha", "No Signal", "Plate One"})
        requestChannelLogo(QString::fromLatin1(name));
    m_clock.advanceMs(250);
    ASSERT_TRUE(test::waitUntil([&] { return canonicalLogoFor(QStringLiteral("Plate One")).has_value(); }));
    m_clock.advanceMs(2'000);
    requestChannelLogo(QStringLiteral("Beta"));
    m_clock.advanceMs(250);
    ASSERT_TRUE(test::waitUntil([&] { return canonicalLogoFor(QStringLiteral("Beta")).has_value(); }));
    m_clock.advanceMs(2'999);
    test::spin(20);
    EXPECT_FALSE(QFile::exists(cacheFile())) << "written before 3 s had passed since the last batch";

    m_clock.advanceMs(1);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(cacheFile()); }));
    // Comparing the dumps checks the order of members as well. ordered_json keeps them as written,
    // with "beta" last because it was answered last, where plain json would sort it before "plate
    // one". "no signal" has no logo and so no entry.
    const json expected = json::parse(R"({
        "alpha": {"u": "https://logos.test/alpha.png", "d": 0},
        "plate one": {"u": "https://logos.test/plate one.png", "d": 1},
        "beta": {"u": "https://logos.test/beta.png", "d": 0}
    })");
    EXPECT_EQ(json::parse(fileText().toStdString()).dump(), expected.dump());

    const int revision = channelLogoRevision();
    clearChannelLogoCache();
    // Clearing raises the revision too, because views showing a logo have to look again and find
    // it gone. The file follows after the usual 3 s, rewritten as an empty object, not deleted.
    EXPECT_EQ(channelLogoRevision(), revision + 1);
    EXPECT_FALSE(canonicalLogoFor(QStringLiteral("Alpha")).has_value());
    m_clock.advanceMs(3'000);
    ASSERT_TRUE(test::waitUntil([&] { return fileText() == "{}"; })) << fileText().toStdString();

    // Every name is asked again, the one without a logo too.
    requestChannelLogo(QStringLiteral("Alpha"));
    requestChannelLogo(QStringLiteral("No Signal"));
    ASSERT_TRUE(runClockUntil([&] { return m_host.callCount() == 3; }));
    EXPECT_EQ(m_host.calls().last().sids(), (QStringList{QStringLiteral("alpha"), QStringLiteral("no signal")}));
}

TEST_F(ChannelLogoStateTest, TheFileKeepsTheFirstSixThousandLogosThoseLoadedFirst)
{
    QStringList members;
    // Starts ten short of the limit of 6000. The 20 primed names make 6010, so "new 0" to "new 9"
    // still fit and "new 10" to "new 19" are left out of the file.
    for (int i = 0; i < 5'990; ++i)
        members << QStringLiteral(R"("old %1": {"u": "https://logos.test/old.png", "d": 0})").arg(i);
    writeFile("{" + members.join(QLatin1Char(',')).toUtf8() + "}");
    test::runTask(loadChannelLogoCache());

    QStringList fresh;
    for (int i = 0; i < 20; ++i)
        fresh << QStringLiteral("New %1").arg(i);
    prime(&m_screen, m_ref, fresh);
    m_clock.advanceMs(3'000);
    // The file exists from the start, so waiting for it to appear would prove nothing. "new 9" is
    // in it only after the state has saved.
    ASSERT_TRUE(test::waitUntil([&] { return fileText().contains("new 9"); }));

    QStringList keys;
    // Reads the keys from the raw text, since QJsonObject sorts its keys and would lose the order
    // under test. The pattern expects no space between colon and brace, as the state writes the
    // file.
    static const QRegularExpression member(QStringLiteral(R"re("([^"]+)":\{)re"));
    for (const QRegularExpressionMatch &m : member.globalMatch(QString::fromUtf8(fileText())))
        keys << m.captured(1);
    ASSERT_EQ(keys.size(), 6'000);
    EXPECT_EQ(keys.front(), QStringLiteral("old 0"));
    EXPECT_EQ(keys[5'989], QStringLiteral("old 5989"));
    EXPECT_EQ(keys[5'990], QStringLiteral("new 0"));
    EXPECT_EQ(keys.back(), QStringLiteral("new 9"));
    // Parsing folds repeated keys into one, so finding 6000 here as well as in the raw text means
    // no key was written twice.
    EXPECT_EQ(QJsonDocument::fromJson(fileText()).object().size(), 6'000) << "the file is one JSON object";
}

TEST_F(ChannelLogoStateTest, ABrokenFileLoadsWhatIsValid)
{
    const struct
    {
        // The first text lacks its closing brace, so not even its complete member is used. In an
        // object that parses, each member stands alone: it needs a non-empty string as "u", and
        // "d" marks a plate only as the number 1, so `true` loads as no plate.
        const char *what;
        QByteArray text;
        QMap<QString, ChannelLogo> expected;
    } cases[] = {
        {"not JSON", R"({"bbc one": {"u": "https://l.test/a.png", "d": 1})", {}},
        {"a list", R"([{"u": "https://l.test/a.png"}])", {}},
        {"empty", "", {}},
        {"mixed members", R"({
            "bbc one": {"u": "https://l.test/a.png", "d": 1},
            "text": "https://l.test/b.png",
            "list": ["https://l.test/c.png"],
            "empty u": {"u": "", "d": 1},
            "number u": {"u": 12},
            "no u": {"d": 1},
            "true plate": {"u": "https://l.test/d.png", "d": true},
            "no plate": {"u": "https://l.test/e.png", "d": 0}
        })",
         {{QStringLiteral("bbc one"), ChannelLogo{QStringLiteral("https://l.test/a.png"), true}},
          {QStringLiteral("true plate"), ChannelLogo{QStringLiteral("https://l.test/d.png"), false}},
          {QStringLiteral("no plate"), ChannelLogo{QStringLiteral("https://l.test/e.png"), false}}}},
    };
    // Covers every member name used in the texts, so an entry that should have been refused is
    // noticed as well as one that is missing.
    const QStringList probes{QStringLiteral("bbc one"), QStringLiteral("text"), QStringLiteral("list"), QStringLiteral("empty u"),
                             QStringLiteral("number u"), QStringLiteral("no u"), QStringLiteral("true plate"), QStringLiteral("no plate")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The file is loaded once per state, so without this reset the second and later cases
        // would not be read.
        resetChannelLogoStateForTests(m_clock, cacheFile());
        writeFile(c.text);
        test::runTask(loadChannelLogoCache());
        for (const QString &key : probes) {
            const std::optional<ChannelLogo> logo = canonicalLogoFor(key);
            EXPECT_EQ(logo.has_value(), c.expected.contains(key)) << key.toStdString();
            if (logo && c.expected.contains(key)) {
                EXPECT_EQ(*logo, c.expected.value(key)) << key.toStdString();
            }
        }
        EXPECT_EQ(channelLogoRevision(), c.expected.isEmpty() ? 0 : 1) << "views redraw once the file brought logos";
    }
}

TEST_F(ChannelLogoStateTest, TheFileIsReadOnceAndWhatItHoldsIsNotAsked)
{
    writeFile(R"({"bbc one": {"u": "https://l.test/a.png", "d": 0}})");
    test::runTask(loadChannelLogoCache());
    // The second text swaps one channel for another, so a second read would show up as "film4"
    // becoming known.
    writeFile(R"({"film4": {"u": "https://l.test/b.png", "d": 0}})");
    test::runTask(loadChannelLogoCache());
    EXPECT_TRUE(canonicalLogoFor(QStringLiteral("BBC One")).has_value());
    EXPECT_FALSE(canonicalLogoFor(QStringLiteral("Film4")).has_value()) << "read a second time";

    // A logo from the file counts as known for both paths, so neither the single request nor the
    // priming reaches the host.
    requestChannelLogo(QStringLiteral("BBC One"));
    m_clock.advanceMs(1'000);
    test::spin(20);
    prime(&m_screen, m_ref, {QStringLiteral("bbc one")});
    EXPECT_EQ(m_host.callCount(), 0);
}

TEST_F(ChannelLogoStateTest, QmlSeesTheRevisionAndTheStoredLogo)
{
    QQmlEngine engine;
    prepareEngine(engine);
    QQmlComponent component(&engine);
    // A QML binding runs again only when a property it has read changes, and canonicalLogoFor() is
    // a plain method call. The `logo` binding therefore reads channelLogoRevision first; without
    // that it would stay undefined after the answer came.
    component.setData("import QtQml\nimport ZelvoView\nQtObject {\n"
                      "  property int revision: ChannelLogoState.channelLogoRevision\n"
                      "  property var logo: { ChannelLogoState.channelLogoRevision; return ChannelLogoState.canonicalLogoFor(' BBC One ') }\n"
                      "  function ask(name) { ChannelLogoState.requestChannelLogo(name) }\n"
                      "}",
                      QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("revision").toInt(), 0);
    EXPECT_FALSE(view->property("logo").isValid()) << "undefined while unknown";

    m_host.setRule([](const QString &sid) { return test::DirectoryLogo{logoOf(sid), true}; });
    // An untyped parameter of a QML function is a QVariant, so the string has to be wrapped in one
    // for invokeMethod to find `ask`.
    ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "ask", Q_ARG(QVariant, QVariant(QStringLiteral("bbc one")))));
    ASSERT_TRUE(runClockUntil([&] { return view->property("revision").toInt() == 1; }));
    const QVariantMap logo = view->property("logo").toMap();
    EXPECT_EQ(logo.value(QStringLiteral("u")).toString(), logoOf(QStringLiteral("bbc one")));
    EXPECT_TRUE(logo.value(QStringLiteral("d")).toBool());
}

} // namespace
} // namespace zv
