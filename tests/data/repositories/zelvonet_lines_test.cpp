// Provider-line coordination over the maker's service: the line question and the playlists
// that need none, stopping other devices' recorders and waiting for them, and the hand-over
// request. Each device has its own database file and keychain; all meet on one loopback
// stand-in of the service, whose waits run on a fake clock.

#include "data/repositories/zelvonet_repository.h"

#include "data/line_id.h"
#include "data/playlist_secret_key.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"
#include "support/service_device.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

// Both addXtream, which stores a login, and the calls of lineOf for user "alice" start from this
// one address, so the key a test expects and the key the device sends stay comparable.
const QString kPanel = QStringLiteral("http://panel.test:8080");

// The expected key comes from lineIdFor itself instead of a literal, so these tests check which
// server and user go into a key, not how a key is formed. An address that yields no line falls
// back to the key of an empty LineId.
QString lineOf(const QString &server, const QString &user = {})
{
    return lineIdFor(server, user).value_or(LineId{}).key;
}

// One device: its own database file, keychain and hardware. Its requests time out on the real
// clock (they never do here); its waits between line questions run on the test's fake clock.
struct LineDevice : ServiceDevice
{
    // Because the request timeouts follow the system clock, the 14 s jump that runWait makes on
    // the fake clock cannot expire a request that is still under way.
    LineDevice(Clock &clock, const QString &hardware) : ServiceDevice(clock, hardware, &systemClock()) {}

    // A playlist row with its keychain entry (none for an empty login).
    void addPlaylist(const QString &playlistId, const QString &type, const QString &server, const QJsonObject &login,
                     bool active = false)
    {
        // The tests find a playlist by its id alone, so the name simply repeats the id and the
        // creation time is a fixed 1.
        PlaylistsCompanion row;
        row.id = playlistId;
        row.name = playlistId;
        row.type = type;
        row.serverUrl = OptText(server);
        row.createdAt = 1;
        runTask(db->upsertPlaylist(row));
        // An empty login leaves the keychain without an entry, which is not the same as an entry
        // whose user name is empty. Otherwise the login is stored as compact JSON under the key
        // that belongs to this playlist id.
        if (!login.isEmpty())
            runTask(secure.write(playlistSecretKey(playlistId), QString::fromUtf8(QJsonDocument(login).toJson(QJsonDocument::Compact))));
        // Activation comes last, when both the row and its login are in place.
        if (active)
            runTask(db->setActivePlaylist(playlistId));
    }
    void addXtream(const QString &playlistId, const QString &user, bool active = false)
    {
        // The stored user name is what makes this playlist one that has to be asked about. The
        // password plays no part in the expected key, so a fixed "pw" will do.
        addPlaylist(playlistId, QStringLiteral("xtream"), kPanel,
                    {{QStringLiteral("username"), user}, {QStringLiteral("password"), QStringLiteral("pw")}}, active);
    }
    void addM3u(const QString &playlistId, const QString &address, bool active = false)
    {
        addPlaylist(playlistId, QStringLiteral("m3u"), QUrl(address).host(),
                    {{QStringLiteral("username"), QString()}, {QStringLiteral("password"), QString()}, {QStringLiteral("m3uUrl"), address}},
                    active);
    }
    LineBusyAnswer ask(const QString &playlistId, bool probing = false, bool recovering = false)
    {
        // Runs the question to its end before returning, so the service's call list can be read
        // straight afterwards. With both flags left false, neither flag appears in the request.
        return runTask(repo->lineBusy(LineBusyQuery{playlistId, probing, recovering}));
    }
};

class ZelvonetLinesTest : public ServiceDeviceTest
{
protected:
    // The digit sets the hardware the device reports. Devices that are to count as different
    // within one test need different digits.
    std::unique_ptr<LineDevice> device(char hardwareDigit) { return std::make_unique<LineDevice>(m_clock, hardware(hardwareDigit)); }
    // Two devices of one account; `holder` is named, as the user named it on that device.
    void linkAndName(LineDevice &holder, LineDevice &asker, const QString &name)
    {
        // The holder issues the code and the asker claims it with code and pin, and from then on
        // the two belong together. An ASSERT that fails here leaves this helper alone; the calling
        // test runs on.
        const std::optional<LinkCode> code = runTask(holder.repo->deviceLinkCode());
        ASSERT_TRUE(code);
        runTask(asker.repo->deviceLinkClaim(code->code, code->pin));
        // The name is set on the service, because the service later returns it as the watcher or
        // the target of a hand-over. The call answers the name that was confirmed, hence the
        // comparison.
        ASSERT_EQ(runTask(holder.repo->renameThisDevice(name)), name);
    }
    // Counts the line question by itself. A new device also sends a registration ahead of its
    // first question, which would otherwise blur the numbers.
    QList<ServiceCall> lineCalls() { return m_service.calls(QStringLiteral("line-busy")); }
};

// The question is skipped when three things hold together: the path ends in .m3u or .m3u8 in
// either letter case, the query names no user, and no user name is stored. In every other row, an
// unreadable or missing address included, the device asks.
TEST_F(ZelvonetLinesTest, OnlyAPlainPlaylistAddressWithoutAUserNameAnywhereSkipsTheQuestion)
{
    struct Case
    {
        const char *name;
        const char *type;
        const char *address; // the M3U address, or the panel of an Xtream login
        const char *user;
        // Whether one line-busy request is expected. The answer itself is not busy in every row,
        // so the count of requests is what tells the rows apart.
        bool asked;
    };
    // The list ending must be in the path: "/playlist?type=m3u" has m3u in its query alone and is
    // asked about. The query's names are matched without regard to case, so USER=x and UserName=x
    // both lead to a question although the paths end in .m3u8 and .m3u.
    const Case cases[] = {
        {"a plain .m3u8 address", "m3u", "http://lists.test/channels.m3u8", "", false},
        {"a plain .m3u address in capitals", "m3u", "HTTP://lists.test/TV/ALL.M3U", "", false},
        {"a user in the query, in capitals", "m3u", "http://lists.test/channels.m3u8?USER=x", "", true},
        {"a username in the query", "m3u", "http://lists.test/get.m3u?UserName=x&password=y", "", true},
        {"a stored user name beside a plain address", "m3u", "http://lists.test/channels.m3u8", "alice", true},
        {"a stored Xtream user name", "xtream", "http://panel.test:8080", "alice", true},
        {"an address that is no list file", "m3u", "http://lists.test/playlist?type=m3u", "", true},
        {"an address that does not parse", "m3u", "http://lists.test:port/channels.m3u8", "", true},
        {"no stored address", "m3u", "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The service outlives the rows, so its call list is emptied to make the counts below
        // belong to this row.
        m_service.clearCalls();
        // A new device has an empty keychain and would have to register before it could ask. That
        // is why a skipped question can be checked by the absence of any call at all.
        auto d = device('a');
        const QString address = QString::fromUtf8(c.address);
        const QString user = QString::fromUtf8(c.user);
        QJsonObject login{{QStringLiteral("username"), user}, {QStringLiteral("password"), QStringLiteral("pw")}};
        // An Xtream login gets no m3uUrl. There the address merely supplies the host for the row.
        if (QLatin1String(c.type) == QLatin1String("m3u"))
            login.insert(QStringLiteral("m3uUrl"), address);
        d->addPlaylist(QStringLiteral("p1"), QString::fromUtf8(c.type), QUrl(address).host(), login, true);

        // Nobody has been on any line here, so this holds whether or not a request was made.
        EXPECT_FALSE(d->ask(QStringLiteral("p1")).busy);
        EXPECT_EQ(lineCalls().size(), c.asked ? 1 : 0);
        if (!c.asked)
            EXPECT_TRUE(m_service.calls().isEmpty()) << "not even a registration";
    }
}

TEST_F(ZelvonetLinesTest, TheQuestionIsAboutTheAskedPlaylistElseTheActiveOne)
{
    auto d = device('b');
    // The active playlist needs no question, which makes the fallback visible: an unknown id that
    // led anywhere but to this playlist would produce a request.
    d->addM3u(QStringLiteral("plain"), QStringLiteral("http://lists.test/channels.m3u8"), true);
    d->addXtream(QStringLiteral("panel"), QStringLiteral("alice"));

    d->ask(QStringLiteral("elsewhere"));
    EXPECT_TRUE(lineCalls().isEmpty()) << "an unknown playlist goes by the active one, which needs no account";

    // The blanks around the id are trimmed before the lookup. Taken literally, " panel " would be
    // unknown, fall back to the active plain playlist and send nothing, and the size check below
    // would fail.
    d->ask(QStringLiteral(" panel "));
    ASSERT_EQ(lineCalls().size(), 1);
    EXPECT_EQ(lineCalls().first().json().value(QLatin1String("line_key")).toString(), lineOf(kPanel, QStringLiteral("alice")));
}

// An unknown or blank id still leads to a question here, because the active playlist is an Xtream
// one, but the request then carries no line_key. The fallback decides whether to ask, and does not
// lend its key to the request.
TEST_F(ZelvonetLinesTest, TheQuestionKeepsItsFieldsInOrderAndSendsOnlyWhatIsSet)
{
    auto d = device('c');
    d->addXtream(QStringLiteral("panel"), QStringLiteral("alice"), true);
    const QString key = lineOf(kPanel, QStringLiteral("alice"));
    // Every expected order below starts with this pair, so the rows list just what follows it.
    const QStringList pair{QStringLiteral("device_id"), QStringLiteral("device_key")};
    struct Case
    {
        const char *name;
        QString playlistId;
        bool probing;
        bool recovering;
        QStringList after; // the fields after the device pair
    };
    // The order is fixed by the request and not by the arguments: with both flags set the body
    // reads device_id, device_key, recovering, probing, line_key. A flag that is false is left out
    // instead of being sent as 0.
    const Case cases[] = {
        {"both flags", QStringLiteral("panel"), true, true,
         {QStringLiteral("recovering"), QStringLiteral("probing"), QStringLiteral("line_key")}},
        {"probing alone", QStringLiteral("panel"), true, false, {QStringLiteral("probing"), QStringLiteral("line_key")}},
        {"recovering alone", QStringLiteral("panel"), false, true, {QStringLiteral("recovering"), QStringLiteral("line_key")}},
        {"no flags", QStringLiteral("panel"), false, false, {QStringLiteral("line_key")}},
        {"a blank playlist id", QStringLiteral("  "), true, false, {QStringLiteral("probing")}},
        {"a playlist this device does not have", QStringLiteral("gone"), false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clearCalls();
        d->ask(c.playlistId, c.probing, c.recovering);
        ASSERT_EQ(lineCalls().size(), 1);
        const ServiceCall call = lineCalls().first();
        // This comparison covers missing and surplus fields as well as the order, so the checks
        // below may skip a field that is absent.
        EXPECT_EQ(call.fieldOrder(), pair + c.after);
        const QJsonObject body = call.json();
        EXPECT_EQ(body.value(QLatin1String("device_id")).toString(), d->id());
        // The key has to be the one the service holds for this device, which shows that the device
        // registered before it asked.
        EXPECT_EQ(body.value(QLatin1String("device_key")).toString(), m_service.keyOf(d->id()));
        // QJsonValue(1) is not equal to the JSON value true, so a flag sent as a boolean would
        // fail here.
        for (const char *flag : {"recovering", "probing"}) {
            if (body.contains(QLatin1String(flag)))
                EXPECT_EQ(body.value(QLatin1String(flag)), QJsonValue(1)) << flag << " goes as the integer 1";
        }
        if (body.contains(QLatin1String("line_key")))
            EXPECT_EQ(body.value(QLatin1String("line_key")).toString(), key);
    }
}

// Two kinds of row are mixed: readable answers, which are decoded field by field, and failures,
// for which the result is an empty answer that is not busy. A device is thus never told that a
// line is held because the service could not be reached.
TEST_F(ZelvonetLinesTest, AnyFailureOfTheQuestionIsNotBusy)
{
    struct Case
    {
        const char *name;
        QByteArray answer;       // what line-busy.php answers
        const char *faultedPath; // a path that fails, or none
        ServiceFault fault;
        LineBusyAnswer expected;
        // False where the device got no key, since without one the question must not be sent at
        // all.
        bool asked;
        QByteArray registration = {}; // what register.php answers instead of a key, when set
    };
    // Fields are read independently of each other: {"busy":1,"watcher":"Den"} is not busy because
    // 1 is not true, yet the watcher is kept. An empty text and null both become no text, while
    // the number 7 becomes "7".
    const Case cases[] = {
        {"busy with both texts", R"({"busy":true,"recording":"News","watcher":"Den"})", nullptr, {}, {true, "News", "Den"}, true},
        {"empty and null texts are none", R"({"busy":true,"recording":"","watcher":null})", nullptr, {}, {true, {}, {}}, true},
        {"only the JSON value true is busy", R"({"busy":1,"watcher":"Den"})", nullptr, {}, {false, {}, "Den"}, true},
        {"a number as a name reads as its text", R"({"busy":true,"watcher":7})", nullptr, {}, {true, {}, "7"}, true},
        {"an answer that is no object", R"([true])", nullptr, {}, {}, true},
        {"the question fails", R"({"busy":true})", "line-busy", ServiceFault{500}, {}, true},
        {"the service is down", R"({"busy":true})", "line-busy", ServiceFault{0, 0, false, -1, true}, {}, true},
        {"the registration fails", R"({"busy":true})", "register", ServiceFault{503}, {}, false},
        {"the registration gives no key", R"({"busy":true})", nullptr, {}, {}, false, R"({"ok":true})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clearCalls();
        // A device of its own, which registers on its first question.
        auto d = device('d');
        d->addXtream(QStringLiteral("panel"), QStringLiteral("alice"), true);
        // The answer stays busy in the failure rows too, so a result that is not busy can come
        // from nothing but the failure.
        m_service.setAnswerText(QStringLiteral("line-busy"), c.answer);
        if (!c.registration.isEmpty())
            m_service.setAnswerText(QStringLiteral("register"), c.registration);
        if (c.faultedPath)
            m_service.setFault(QString::fromUtf8(c.faultedPath), c.fault);

        EXPECT_EQ(d->ask(QStringLiteral("panel")), c.expected);
        // A dropped connection may be tried once more by the transport.
        EXPECT_EQ(!lineCalls().isEmpty(), c.asked);

        // Faults would otherwise reach into the next row: the 503 on registration would hide the
        // following row's answer without a key. The line-busy answer needs no clearing, as each
        // row sets its own.
        m_service.clearFault(QStringLiteral("line-busy"));
        m_service.clearFault(QStringLiteral("register"));
        m_service.clearAnswer(QStringLiteral("register"));
    }
}

TEST_F(ZelvonetLinesTest, StopAndSwitchAnswersReadTheirNumbersAndNames)
{
    auto d = device('f');
    struct Stop
    {
        QByteArray answer;
        int stopped;
    };
    // Numbers are cut down, not rounded, so 2.7 gives 2. Anything that is not a JSON number counts
    // as 0, even the text "2", and so does an answer that is a list.
    for (const Stop &c : {Stop{R"({"stopped":2.7})", 2}, Stop{R"({"stopped":3})", 3}, Stop{R"({"stopped":"x"})", 0},
                          Stop{R"({"stopped":"2"})", 0}, Stop{R"({"stopped":null})", 0}, Stop{R"({"ok":true})", 0},
                          Stop{R"([2])", 0}}) {
        SCOPED_TRACE(c.answer.constData());
        m_service.setAnswerText(QStringLiteral("stop-recording"), c.answer);
        EXPECT_EQ(runTask(d->repo->stopOtherRecordings()), c.stopped);
    }
    struct Switch
    {
        QByteArray answer;
        LineSwitchAnswer expected;
    };
    // The neutral answer of a failed hand-over request: the line reads as free, with request id 0
    // and no name.
    const LineSwitchAnswer failed{true, 0, QString()};
    // A missing or null name becomes "Another device", but an empty one is kept as it is. A
    // request_id of 2.9 gives 2 and null gives 0, whereas a text or a boolean there makes the
    // whole answer fail, so even a good "Den" beside it is dropped and free turns true.
    for (const Switch &c : {Switch{R"({"free":true,"request_id":5,"target_name":"Den"})", {true, 5, "Den"}},
                            Switch{R"({"free":false,"request_id":2.9})", {false, 2, "Another device"}},
                            Switch{R"({"free":1,"request_id":null,"target_name":null})", {false, 0, "Another device"}},
                            Switch{R"({"free":false,"target_name":""})", {false, 0, ""}},
                            Switch{R"({"free":false,"request_id":"7","target_name":"Den"})", failed},
                            Switch{R"({"free":false,"request_id":true})", failed}}) {
        SCOPED_TRACE(c.answer.constData());
        m_service.setAnswerText(QStringLiteral("switch-request"), c.answer);
        EXPECT_EQ(runTask(d->repo->switchRequest()), c.expected);
    }
    const QStringList pair{QStringLiteral("device_id"), QStringLiteral("device_key")};
    // Goes through every call the rows above caused, so each stop order and each hand-over request
    // is shown to carry the device pair and nothing more.
    for (const char *path : {"stop-recording", "switch-request"})
        for (const ServiceCall &call : m_service.calls(QLatin1String(path)))
            EXPECT_EQ(call.fieldOrder(), pair) << path;

    // Failures give the neutral answers.
    m_service.setFault(QStringLiteral("stop-recording"), ServiceFault{0, 0, false, -1, true});
    m_service.setFault(QStringLiteral("switch-request"), ServiceFault{500});
    EXPECT_EQ(runTask(d->repo->stopOtherRecordings()), 0);
    EXPECT_EQ(runTask(d->repo->switchRequest()), failed);
    // An unregistered device asks nothing.
    auto unregistered = device('g');
    m_service.setFault(QStringLiteral("register"), ServiceFault{503});
    // Emptied after the earlier rows have used both paths, so the sum of zero below speaks for the
    // unregistered device alone.
    m_service.clearCalls();
    EXPECT_EQ(runTask(unregistered->repo->stopOtherRecordings()), 0);
    EXPECT_EQ(runTask(unregistered->repo->switchRequest()), failed);
    EXPECT_EQ(m_service.callCount(QStringLiteral("stop-recording")) + m_service.callCount(QStringLiteral("switch-request")), 0);
}

TEST_F(ZelvonetLinesTest, AHeartbeatOnALineMakesItBusyForTheOtherDevicesWhileItIsLive)
{
    auto kitchen = device('1');
    auto den = device('2');
    den->addXtream(QStringLiteral("panel"), QStringLiteral("alice"), true);
    linkAndName(*kitchen, *den, QStringLiteral("Kitchen"));
    const QString key = lineOf(kPanel, QStringLiteral("alice"));
    EXPECT_FALSE(den->ask(QStringLiteral("panel")).busy) << "nobody has been on the line";

    // A line is held by what the heartbeat reports, not by a stored playlist: Kitchen has no
    // playlist row in this test and holds the line through lineKey together with a title in
    // watching.
    HeartbeatArgs watching;
    watching.watching = QStringLiteral("Film");
    watching.lineKey = key;
    watching.lineScope = LineId::lineScope;
    runTask(kitchen->repo->heartbeat(watching));
    EXPECT_EQ(den->ask(QStringLiteral("panel")), (LineBusyAnswer{true, {}, QStringLiteral("Kitchen")}));
    EXPECT_FALSE(kitchen->ask(QStringLiteral("panel")).busy) << "a device never holds a line against itself";

    // The list leaves out the device that asks, so Den sees one entry, and that entry repeats the
    // fields of Kitchen's last heartbeat.
    const QList<LinkedDevice> seen = runTask(den->repo->deviceLinkList());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().name, QStringLiteral("Kitchen"));
    EXPECT_EQ(seen.first().nowWatching, QStringLiteral("Film"));
    EXPECT_EQ(seen.first().lineKey, key);
    EXPECT_EQ(seen.first().lineScope, LineId::lineScope);
    EXPECT_TRUE(seen.first().live);

    // A device that is on the line without watching anything does not hold it.
    HeartbeatArgs idle;
    // This heartbeat replaces the previous one. It names the same line but no title, which is
    // enough to release it.
    idle.lineKey = key;
    runTask(kitchen->repo->heartbeat(idle));
    EXPECT_FALSE(den->ask(QStringLiteral("panel")).busy);

    // The line is taken again first, so that the answer after the pause is due to the time that
    // passed and not to the idle heartbeat above.
    runTask(kitchen->repo->heartbeat(watching));
    m_service.passTime(std::chrono::seconds(MakerServiceStandIn::kLiveSeconds) + 1s);
    EXPECT_FALSE(den->ask(QStringLiteral("panel")).busy) << "a heartbeat of 91 s ago is not live";
    // A silent device stays in the list and merely stops counting as live.
    const QList<LinkedDevice> later = runTask(den->repo->deviceLinkList());
    ASSERT_EQ(later.size(), 1);
    EXPECT_FALSE(later.first().live);
}

TEST_F(ZelvonetLinesTest, TheDeviceThatCameOnALineLastHoldsIt)
{
    auto kitchen = device('5');
    auto den = device('6');
    kitchen->addXtream(QStringLiteral("panel"), QStringLiteral("alice"), true);
    den->addXtream(QStringLiteral("panel"), QStringLiteral("alice"), true);
    linkAndName(*kitchen, *den, QStringLiteral("Kitchen"));
    ASSERT_EQ(runTask(den->repo->renameThisDevice(QStringLiteral("Den"))), QStringLiteral("Den"));
    const QString key = lineOf(kPanel, QStringLiteral("alice"));
    // The second that passes after each heartbeat gives the claims distinct times, so which device
    // came last is never a tie. The few seconds this adds up to stay well below the 90 after which
    // a heartbeat lapses.
    const auto watch = [&](LineDevice &on, const char *title) {
        HeartbeatArgs beat;
        beat.watching = QString::fromUtf8(title);
        beat.lineKey = key;
        beat.lineScope = LineId::lineScope;
        runTask(on.repo->heartbeat(beat));
        m_service.passTime(1s);
    };

    watch(*kitchen, "News");
    watch(*den, "News");
    EXPECT_EQ(kitchen->ask(QStringLiteral("panel")), (LineBusyAnswer{true, {}, QStringLiteral("Den")}))
        << "Den took the line over";
    EXPECT_FALSE(den->ask(QStringLiteral("panel")).busy) << "Kitchen's older claim does not hold Den off";

    // Kitchen keeps the time of its first claim when only the title changes. Den's claim is still
    // the later one, so Kitchen is still told that the line is busy.
    watch(*kitchen, "Sport");
    EXPECT_TRUE(kitchen->ask(QStringLiteral("panel")).busy) << "another channel on the same line is no new claim";

    HeartbeatArgs idle;
    idle.lineKey = key;
    runTask(den->repo->heartbeat(idle));
    EXPECT_FALSE(kitchen->ask(QStringLiteral("panel")).busy) << "Den let the line go";
    // After its idle heartbeat Den has no claim left, so this one gets a fresh time, later than
    // Kitchen's, even though the title is the same as before.
    watch(*den, "News");
    EXPECT_TRUE(kitchen->ask(QStringLiteral("panel")).busy) << "coming back is a new claim";
}

TEST_F(ZelvonetLinesTest, StoppingTheOtherRecordersFreesTheLineAndOrdersThemToStop)
{
    auto kitchen = device('3');
    auto den = device('4');
    den->addXtream(QStringLiteral("panel"), QStringLiteral("alice"), true);
    linkAndName(*kitchen, *den, QStringLiteral("Kitchen"));
    const QString key = lineOf(kPanel, QStringLiteral("alice"));

    HeartbeatArgs recording;
    recording.recording = QStringLiteral("News");
    recording.watching = QStringLiteral("Film");
    // Kitchen watches on another line than it records on. The busy answer for Den therefore
    // carries the recording's title and no watcher.
    recording.lineKey = lineOf(QStringLiteral("http://other.test"), QStringLiteral("bob"));
    recording.recordingLineKey = key;
    runTask(kitchen->repo->heartbeat(recording));
    EXPECT_EQ(den->ask(QStringLiteral("panel")), (LineBusyAnswer{true, QStringLiteral("News"), {}}))
        << "recording here and watching elsewhere";

    // Den's own line is the recorded one: the hand-over goes to Kitchen, request by request.
    HeartbeatArgs denOnLine;
    // A hand-over request sends no line of its own, so the service has to know Den's line from its
    // last heartbeat. Without this one there would be no line to look for a holder on.
    denOnLine.lineKey = key;
    runTask(den->repo->heartbeat(denOnLine));
    EXPECT_EQ(runTask(den->repo->switchRequest()), (LineSwitchAnswer{false, 1, QStringLiteral("Kitchen")}));
    // A repeated request gets a new id, 2 after 1, and does not return the pending one.
    EXPECT_EQ(runTask(den->repo->switchRequest()).requestId, 2);

    EXPECT_EQ(runTask(den->repo->stopOtherRecordings()), 1);
    EXPECT_FALSE(den->ask(QStringLiteral("panel")).busy);
    EXPECT_EQ(runTask(den->repo->stopOtherRecordings()), 0) << "nobody records any more";
    // Kitchen learns from the order which line's recording to stop. Reading the order uses it up,
    // so the next read gives an empty one.
    EXPECT_EQ(runTask(kitchen->repo->recordingStopOrdered()), (RecordingStopOrder{{key}, true}));
    EXPECT_EQ(runTask(kitchen->repo->recordingStopOrdered()), RecordingStopOrder{}) << "an order is given once";
    EXPECT_TRUE(runTask(den->repo->switchRequest()).free);
}

// The wait between questions runs on the fake clock: time moves only once the wait sleeps, to
// the moment its sleep ends. Answers the fake-clock times of the questions and of the end.
struct WaitRun
{
    bool clear = false;
    // Fake-clock milliseconds, one entry for each question in the order asked.
    QList<std::int64_t> askedAtMs;
    // Stays at -1 until the run is over, a value no fake-clock reading here can equal.
    std::int64_t endedAtMs = -1;
};

// Drives one wait from outside: let it run until it sleeps or ends, note the questions it has
// asked, then jump to the end of its sleep. Questions are counted from the service's call list, so
// the caller has to clear that list first.
WaitRun runWait(LineDevice &asker, MakerServiceStandIn &service, FakeClock &clock)
{
    WaitRun run;
    std::optional<bool> clear;
    // The coroutine takes its inputs as parameters and captures nothing, because the lambda object
    // is gone after this statement while the coroutine lives on in the task. The reference it
    // writes to is the local declared above it, which outlasts the loop.
    auto waiting = [](QCoro::Task<bool> wait, std::optional<bool> &out) -> QCoro::Task<void> {
        out = co_await std::move(wait);
    }(asker.repo->waitForRecordersToStop(QStringLiteral("panel")), clear);
    const auto asks = [&] { return qsizetype(service.callCount(QStringLiteral("line-busy"))); };
    qsizetype seen = 0;
    while (true) {
        // The clock stands still while a request is under way. Moving it earlier would give the
        // question a wrong time.
        EXPECT_TRUE(waitUntil([&] { return clear.has_value() || clock.pendingSleeps() > 0; }));
        // New questions are stamped before the clock moves, so each gets the time at which it was
        // sent.
        for (; seen < asks(); ++seen)
            run.askedAtMs.append(clock.monotonicMicros() / 1000);
        // The second condition covers a waitUntil that gave up: with nobody asleep there is no
        // deadline to jump to, and the loop has to end.
        if (clear || clock.pendingSleeps() == 0)
            break;
        // The step is exactly the rest of the current sleep, so the recorded times show the true
        // spacing of the questions.
        clock.advance(std::chrono::microseconds(clock.nextDeadlineMicros() - clock.monotonicMicros()));
    }
    run.clear = clear.value_or(false);
    run.endedAtMs = clock.monotonicMicros() / 1000;
    return run;
}

TEST_F(ZelvonetLinesTest, WaitingForRecordersEndsWhenTheLineIsClearOrAfterFourteenSeconds)
{
    auto kitchen = device('5');
    auto den = device('6');
    den->addXtream(QStringLiteral("panel"), QStringLiteral("alice"), true);
    linkAndName(*kitchen, *den, QStringLiteral("Kitchen"));
    runTask(den->repo->ensureRegistered());

    m_service.clearCalls();
    // The fixture's clock need not stand at zero, so all expected times are counted from here.
    const std::int64_t start = m_clock.monotonicMicros() / 1000;
    WaitRun clearRun = runWait(*den, m_service, m_clock);
    EXPECT_TRUE(clearRun.clear);
    EXPECT_EQ(clearRun.askedAtMs, QList<std::int64_t>{start});
    EXPECT_EQ(clearRun.endedAtMs, start) << "a line nobody records on is clear at once";

    // Recording alone, with no title watched, is enough to keep the wait going.
    HeartbeatArgs recording;
    recording.recording = QStringLiteral("News");
    recording.recordingLineKey = lineOf(kPanel, QStringLiteral("alice"));
    runTask(kitchen->repo->heartbeat(recording));
    m_service.clearCalls();
    QList<std::int64_t> everyAnswer;
    // Gives 0, 700, 1400 and so on up to 13300, which is twenty questions. The last pause ends at
    // 14000, where the wait gives up without asking again.
    for (std::int64_t at = 0; at < 14'000; at += 700)
        everyAnswer.append(start + at);
    const WaitRun held = runWait(*den, m_service, m_clock);
    EXPECT_FALSE(held.clear);
    EXPECT_EQ(held.askedAtMs, everyAnswer);
    EXPECT_EQ(held.endedAtMs, start + 14'000);
    // An ordinary question and one from the wait look alike to the service, including the line_key
    // found for the playlist.
    for (const ServiceCall &call : m_service.calls(QStringLiteral("line-busy")))
        EXPECT_EQ(call.fieldOrder(), (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key"), QStringLiteral("line_key")}))
            << "the wait asks without flags";
}

} // namespace
} // namespace zv::test
