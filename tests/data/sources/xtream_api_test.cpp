#include "data/sources/xtream_api.h"

#include "core/async/cancel_token.h"
#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/http/http_error.h"
#include "data/models/parse_helpers.h"
#include "data/sources/xtream_answer_decoder.h"
#include "data/sources/xtream_request_gate.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTimeZone>
#include <QTimer>
#include <QLocale>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

// A task started now and watched from the test: its result, its failure, and the fake time at
// which it ended.
template<typename T>
class Running
{
public:
    // The clock has to be in the state before drive is called: a QCoro task runs at once up to its
    // first suspension, so a task that ends without suspending reads the clock inside this
    // constructor.
    Running(QCoro::Task<T> task, const Clock &clock) : m_state(std::make_shared<State>())
    {
        // Only the address is kept, so the clock must outlive the task. In the fixture the clock
        // is a member and the Running objects are locals of the test body, which gives that order.
        m_state->clock = &clock;
        m_driver = drive(std::move(task), m_state);
    }

    bool done() const { return m_state->done; }
    std::exception_ptr error() const { return m_state->error; }
    // Integer division drops the part below a millisecond, so an end at 10,500,999 µs would read
    // as 10,500.
    std::int64_t endedAtMs() const { return m_state->endedAtMicros / 1000; }
    // Call it only once done() is true. Before that there is neither an error to throw nor a value
    // in the optional, and reading an empty optional is undefined. A failed task throws its
    // original exception here, at each call, so a test can catch it by type.
    T value() const
    {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }

private:
    // Held through a shared pointer by both the Running object and the driver coroutine. The
    // coroutine can therefore still write its outcome when it resumes late, whatever happened to
    // the object that started it.
    struct State
    {
        const Clock *clock = nullptr;
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::int64_t endedAtMicros = 0;
    };

    // Both parameters are taken by value so that they live in the coroutine frame; a reference
    // could dangle after the first suspension. Being static, the coroutine has no `this` to lose
    // either.
    static QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            state->value.emplace(co_await std::move(task));
        } catch (...) {
            // Catches whatever the task throws and stores it, so a failure never leaves through
            // the driver task, which nobody awaits. Tests read it through error() or value().
            state->error = std::current_exception();
        }
        // Reached after success and failure alike, so endedAtMs() is meaningful for both. `done`
        // is set last: whoever sees it true finds the outcome and the time already filled in.
        state->endedAtMicros = state->clock->monotonicMicros();
        state->done = true;
    }

    std::shared_ptr<State> m_state;
    QCoro::Task<void> m_driver;
};

// Moves the fake clock from one pending deadline to the next until `done`. The real network
// gets a moment to settle before every step, so a request that is on its way arrives before
// time moves on; the fake time at which the panel saw each request is noted.
void driveUntil(FakeClock &clock, const std::function<bool()> &done, const XtreamPanel *panel = nullptr,
                std::vector<std::int64_t> *arrivalsMs = nullptr)
{
    // Real time, not fake time: a task that never ends makes the test fail after 20 seconds
    // instead of hanging the run.
    QDeadlineTimer deadline(20s);
    // Starts from the requests the panel has already seen, so only those that come during this
    // call are noted.
    int seen = panel ? panel->requestCount() : 0;
    // Adds one entry for each new request, stamped with the current fake time. Two requests seen
    // in the same step get the same stamp. Without a panel it does nothing, and without a list it
    // only keeps the count.
    const auto note = [&] {
        if (!panel)
            return;
        for (const int n = panel->requestCount(); seen < n; ++seen) {
            if (arrivalsMs)
                arrivalsMs->push_back(clock.monotonicMicros() / 1000);
        }
    };
    while (!done() && !deadline.hasExpired()) {
        spin(15);
        note();
        // Looked at again before time moves. If the work ended during the spin, the clock stays at
        // that moment, and the next call on the same clock starts from there rather than from some
        // unrelated later deadline.
        if (done())
            break;
        // Jumps exactly to the nearest deadline: at 500 ms with a sleeper due at 2,500 ms it
        // advances 2,000 ms. A deadline already passed gives 0 instead of a step backwards. With
        // nobody sleeping, fake time stands still and the loop merely waits for the network.
        if (clock.pendingSleeps() > 0)
            clock.advance(std::chrono::microseconds(std::max<std::int64_t>(0, clock.nextDeadlineMicros() - clock.monotonicMicros())));
    }
    // Picks up requests that came in after the last note inside the loop, so the list is complete
    // when the caller reads it.
    note();
    ASSERT_TRUE(done()) << "the work did not end";
}

// The usual way to call the client from a test: starts the task, drives it to its end and hands
// back its value or throws its failure. Fake time moves only as far as the task needed, so a call
// answered at the first attempt normally costs none.
template<typename T>
T runOnFakeClock(FakeClock &clock, QCoro::Task<T> task, const XtreamPanel *panel = nullptr,
                 std::vector<std::int64_t> *arrivalsMs = nullptr)
{
    Running<T> running(std::move(task), clock);
    driveUntil(clock, [&] { return running.done(); }, panel, arrivalsMs);
    return running.value();
}

// The failure a task ends with, as the client's exception.
template<typename T>
std::optional<XtreamException> failureOf(FakeClock &clock, QCoro::Task<T> task, const XtreamPanel *panel = nullptr,
                                         std::vector<std::int64_t> *arrivalsMs = nullptr)
{
    // Only an XtreamException is turned into a return value. Another exception type passes through
    // and fails the test, which also checks that the client wraps its errors. An empty result
    // means the task succeeded.
    try {
        runOnFakeClock(clock, std::move(task), panel, arrivalsMs);
    } catch (const XtreamException &e) {
        return e;
    }
    return std::nullopt;
}

// Tells a request held back by the guard from one that was sent and failed: just a
// ProviderPausedException gives a block, any other exception gives nullopt. The pointer must not
// be null, as std::rethrow_exception requires an exception to throw.
std::optional<GuardBlock> pausedBlock(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ProviderPausedException &e) {
        return e.block();
    } catch (...) {
    }
    return std::nullopt;
}

// Collects debug lines while alive.
class XtreamLogCapture
{
public:
    // The target is set before the handler is installed, and the destructor undoes this in
    // reverse, so the handler normally finds a live object. There is a single s_current, so
    // captures must not overlap: the inner one would clear it for the outer.
    XtreamLogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&XtreamLogCapture::handle);
    }
    ~XtreamLogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        // Qt calls the message handler on whichever thread logs, so reading the list takes the
        // same lock as appending to it. The caller gets a copy and can walk through it without the
        // lock.
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool contains(const QString &text) const
    {
        const QStringList all = lines();
        return std::any_of(all.begin(), all.end(), [&](const QString &line) { return line.contains(text); });
    }

private:
    // Static because Qt takes a plain function pointer. The message type is ignored, so warnings
    // are collected as well as debug lines. Nothing is passed on to the previous handler, so the
    // messages do not reach the usual output while a capture is alive.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (XtreamLogCapture *capture = s_current) {
            QMutexLocker lock(&capture->m_mutex);
            capture->m_lines.append(message);
        }
    }

    static inline XtreamLogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Puts a request in the background lane, where the guard is stricter. The tests use a default
// RequestContext{} for the other side, a request made by the user.
RequestContext backgroundContext()
{
    return RequestContext{GuardLane::background, false, {}};
}

// Gives each test a fresh fake clock and a fresh panel. The guard's clock, the in-flight count and
// the gate are static and outlive a test, so they are put back or checked afterwards.
class XtreamApiTest : public ::testing::Test
{
protected:
    // The guard must be on fake time before a client is built or a request is made, otherwise its
    // stamps would come from the system clock.
    void SetUp() override { ProviderGuard::useClock(clock); }
    void TearDown() override
    {
        // Done here and not in a destructor: googletest destroys the fixture's members after
        // TearDown, so the guard lets go of `clock` while it still exists.
        ProviderGuard::useClock(systemClock());
        // Both counts are program-wide. A slot that was not given back would hold up the tests
        // that follow, so the test that leaked it fails here.
        EXPECT_EQ(XtreamApi::requestsInFlight(), 0);
        EXPECT_EQ(XtreamApi::requestsWaitingAtGate(), 0);
    }

    // Copies the panel's username and password as they are at the call. A test that wants another
    // account must therefore call setAccount first.
    std::unique_ptr<XtreamApi> client(XtreamApiOptions options = {})
    {
        const XtreamPanelAccount line = panel.account();
        return std::make_unique<XtreamApi>(panel.baseUrl(), line.username, line.password, std::move(options));
    }

    FakeClock clock;
    XtreamPanel panel;
};

// ---- authentication ------------------------------------------------------------------------

TEST_F(XtreamApiTest, AuthenticateReadsTheAccountOrFailsWithTheKindOfTheRefusal)
{
    // One row describes the account status or the raw answer, the way the client asks, and the
    // outcome. An empty `kind` means that authentication succeeds.
    struct Case
    {
        const char *name;
        QString status;
        std::optional<PanelFault> fault;
        bool wrongPassword;
        RequireActive requireActive;
        std::optional<XtreamErrorKind> kind; // none: succeeds
        QString message;
    };
    // The rows pair up to show the rules. Status is compared without padding and case, so "
    // ACTIVE " counts as active. RequireActive::no forgives an expired line but not a wrong
    // password. A missing or non-object user_info is an auth failure, while an answer that is no
    // JSON object is a parse failure, and auth may be the text "1".
    const Case cases[] = {
        {"active", QStringLiteral("Active"), {}, false, RequireActive::yes, {}, {}},
        {"padded capitals", QStringLiteral("  ACTIVE "), {}, false, RequireActive::yes, {}, {}},
        {"expired", QStringLiteral("Expired"), {}, false, RequireActive::yes, XtreamErrorKind::expired,
         QStringLiteral("Provider line has expired")},
        {"expired, not required active", QStringLiteral("Expired"), {}, false, RequireActive::no, {}, {}},
        {"banned", QStringLiteral("Banned"), {}, false, RequireActive::yes, XtreamErrorKind::disabled,
         QStringLiteral("Provider line is banned")},
        {"wrong password", QStringLiteral("Active"), {}, true, RequireActive::no, XtreamErrorKind::auth,
         QStringLiteral("Provider rejected the credentials")},
        {"empty body", QStringLiteral("Active"), PanelFault::emptyBody(), false, RequireActive::yes, XtreamErrorKind::auth,
         QStringLiteral("Missing user_info — bad credentials")},
        {"not an object", QStringLiteral("Active"), PanelFault::body("[1,2]"), false, RequireActive::yes,
         XtreamErrorKind::parse, QStringLiteral("Malformed authenticate response")},
        {"user_info not an object", QStringLiteral("Active"), PanelFault::body(R"({"user_info":"yes"})"), false,
         RequireActive::yes, XtreamErrorKind::auth, QStringLiteral("Missing user_info — bad credentials")},
        {"auth as text 1", QStringLiteral("Active"), PanelFault::body(R"({"user_info":{"auth":"1","status":"Active"}})"),
         false, RequireActive::yes, {}, {}},
        {"html page with 200", QStringLiteral("Active"), PanelFault::body("<html><body>Hello</body></html>", "text/html"),
         false, RequireActive::yes, XtreamErrorKind::parse, QStringLiteral("Invalid JSON body")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XtreamPanelAccount line;
        line.status = c.status;
        panel.setAccount(line);
        // The panel serves the whole table, so a fault must not carry over into the next row.
        panel.clearFaults();
        if (c.fault)
            panel.queueFaults(XtreamPanel::authAction, {*c.fault});
        // The wrong password is given to the client only; the panel keeps the right one, so the
        // refusal comes from the panel's own comparison.
        XtreamApi api(panel.baseUrl(), line.username, c.wrongPassword ? QStringLiteral("nope") : line.password);
        const std::optional<XtreamException> failure = failureOf(clock, api.authenticate(c.requireActive));
        if (!c.kind) {
            EXPECT_FALSE(failure) << (failure ? failure->toString().toStdString() : "");
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), *c.kind);
        EXPECT_EQ(failure->message(), c.message);
    }
}

TEST_F(XtreamApiTest, AuthenticateGivesTheWholeUserInfo)
{
    // Values other than the defaults are set before the client is built, so a reader that returned
    // fixed or default numbers would fail. The raw user_info object stays readable by key next to
    // the typed getters.
    XtreamPanelAccount line;
    line.maxConnections = 3;
    line.expiry = 1'800'000'000;
    panel.setAccount(line);
    auto api = client();
    const XtreamAccount account = runOnFakeClock(clock, api->authenticate());
    EXPECT_EQ(account.maxConnections(), 3);
    EXPECT_EQ(account.expiryEpoch(), 1'800'000'000);
    EXPECT_EQ(account.userInfo().value("username").toString(), line.username);
}

TEST_F(XtreamApiTest, PasswordsWithReservedCharactersAuthenticate)
{
    // Characters that mean something in a query: + can be decoded as a space, & starts a new
    // parameter, # cuts off the rest as a fragment, %25 looks already escaped and %zz is no valid
    // escape. The trailing space and the non-ASCII letter must survive too.
    const QString passwords[] = {
        QStringLiteral("p+ss"),       QStringLiteral("a&action=get_series"), QStringLiteral("x#y"),
        QStringLiteral("100%25 %zz"), QStringLiteral("with space "),         QStringLiteral("ü/ö?=;"),
    };
    for (const QString &password : passwords) {
        SCOPED_TRACE(password.toStdString());
        XtreamPanelAccount line;
        line.username = QStringLiteral("user name+1");
        line.password = password;
        panel.setAccount(line);
        XtreamApi api(panel.baseUrl(), line.username, line.password);
        EXPECT_NO_THROW(runOnFakeClock(clock, api.authenticate()));
        const StandInRequest last = panel.requests().constLast();
        // The panel's decoded value must equal the password exactly; a successful login alone
        // would not show what was on the wire.
        EXPECT_EQ(last.queryValue(QStringLiteral("password")), password);
        // The password holding "&action=get_series" must not turn into a second parameter.
        // Authentication sends no action, so nothing may be found here.
        EXPECT_EQ(last.queryValue(QStringLiteral("action")), QString());
    }
}

// ---- requests and answers ------------------------------------------------------------------

TEST_F(XtreamApiTest, RequestsCarryTheLineThenTheActionThenItsParameters)
{
    // The address is given untidy on purpose: surrounding spaces, an upper-case scheme and three
    // trailing slashes. The client has to reduce it to the panel's own base URL, or the path below
    // would start with extra slashes.
    XtreamApi api(QStringLiteral("  HTTP://127.0.0.1:%1/// ").arg(panel.server().port()), panel.account().username,
                  panel.account().password);
    EXPECT_EQ(api.baseUrl(), panel.baseUrl());
    runOnFakeClock(clock, api.getShortEpg(XtreamCatalogue::liveStreamId(2)));
    runOnFakeClock(clock, api.getVodStreams(XtreamCatalogue::vodCategoryId(1)));
    runOnFakeClock(clock, api.authenticate());

    const QList<StandInRequest> requests = panel.requests();
    ASSERT_EQ(requests.size(), 3);
    // The raw targets are compared as whole strings, which fixes the order of the parameters and
    // not just their presence. The limit=6 of the short guide is added by the client, as the
    // caller passes only the stream id.
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].rawTarget,
              "/player_api.php?username=panel_user&password=panel_pass&action=get_short_epg&stream_id=1002&limit=6");
    EXPECT_EQ(requests[1].rawTarget,
              "/player_api.php?username=panel_user&password=panel_pass&action=get_vod_streams&category_id=102");
    EXPECT_EQ(requests[2].rawTarget, "/player_api.php?username=panel_user&password=panel_pass");
}

TEST_F(XtreamApiTest, CatalogueOperationsBuildModelsFromThePanelsUntidyAnswers)
{
    // Small fixed sizes make the counts below exact. The catalogue is set before the client asks
    // for anything.
    XtreamCatalogue catalogue;
    catalogue.liveChannels = 20;
    catalogue.movies = 9;
    catalogue.series = 6;
    panel.setCatalogue(catalogue);
    auto api = client();

    const QList<Category> live = runOnFakeClock(clock, api->getLiveCategories());
    ASSERT_EQ(live.size(), catalogue.liveCategories);
    EXPECT_EQ(live[0].categoryId(), QStringLiteral("1"));
    EXPECT_EQ(live[0].parentId(), QStringLiteral("0"));
    EXPECT_EQ(runOnFakeClock(clock, api->getVodCategories()).size(), catalogue.vodCategories);
    EXPECT_EQ(runOnFakeClock(clock, api->getSeriesCategories()).size(), catalogue.seriesCategories);

    const QList<LiveChannel> channels = runOnFakeClock(clock, api->getLiveStreams());
    ASSERT_EQ(channels.size(), 20);
    // Indices 0 and 4 are expected to have an archive (i % 4 == 0) and 1 and 3 not, so both
    // answers occur. They also cover the special entries: 3 for the name and 4 for the icon.
    for (int i : {0, 1, 3, 4}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(channels[i].streamId(), XtreamCatalogue::liveStreamId(i)); // number or text on the wire
        EXPECT_EQ(channels[i].name(), XtreamCatalogue::liveName(i));        // non-ASCII in 3
        EXPECT_EQ(channels[i].tvArchive(), i % 4 == 0);
    }
    // The blank stream_icon counts as missing, so the address has to come from another field of
    // the same entry.
    EXPECT_EQ(channels[4].streamIcon(), QStringLiteral("http://logos.example/alt/4.png")); // blank stream_icon
    // Five of the twenty channels belong to this category. Checking the id of each of them shows
    // that the right five came back, not merely the right number.
    const QList<LiveChannel> oneCategory = runOnFakeClock(clock, api->getLiveStreams(XtreamCatalogue::liveCategoryId(2)));
    EXPECT_EQ(oneCategory.size(), 5);
    EXPECT_TRUE(std::all_of(oneCategory.begin(), oneCategory.end(),
                            [](const LiveChannel &c) { return c.categoryId() == QStringLiteral("3"); }));

    const QList<Movie> films = runOnFakeClock(clock, api->getVodStreams());
    ASSERT_EQ(films.size(), 9);
    EXPECT_EQ(films[1].streamId(), XtreamCatalogue::movieId(1));
    EXPECT_EQ(films[1].year(), QStringLiteral("1971"));
    // value_or(0) turns a missing rating into a plain mismatch with 5.1 instead of reading an
    // empty optional.
    EXPECT_DOUBLE_EQ(films[1].rating().value_or(0), 5.1);
    const QList<Series> shows = runOnFakeClock(clock, api->getSeries());
    ASSERT_EQ(shows.size(), 6);
    EXPECT_EQ(shows[2].backdropPath(), QStringLiteral("http://posters.example/series/2-back.jpg"));

    // Episodes as an object of seasons, and as a list of season lists.
    for (int index : {0, 2}) {
        SCOPED_TRACE(index);
        // Makes sure that the catalogue really serves the two shapes, index 0 as an object and
        // index 2 as lists. If it changed, the loop would otherwise test the same shape twice
        // without anyone noticing.
        ASSERT_EQ(XtreamCatalogue::episodesAsLists(index), index == 2);
        const Series details = runOnFakeClock(clock, api->getSeriesInfo(XtreamCatalogue::seriesId(index)));
        EXPECT_EQ(details.seriesId(), XtreamCatalogue::seriesId(index));
        // The shape must not show in the model: both give seasons 1 and 2 with the same number of
        // episodes.
        EXPECT_EQ(details.seasons(), (QList<qint64>{1, 2}));
        EXPECT_EQ(details.episodes().value(2).size(), catalogue.episodesPerSeason);
    }

    const Movie film = runOnFakeClock(clock, api->getVodInfo(XtreamCatalogue::movieId(4)));
    EXPECT_EQ(film.streamId(), XtreamCatalogue::movieId(4));
    EXPECT_EQ(film.durationSecs(), 5400);
    EXPECT_EQ(film.subtitles().size(), 2);

    const QList<EpgProgramme> next = runOnFakeClock(clock, api->getShortEpg(XtreamCatalogue::liveStreamId(0)));
    ASSERT_FALSE(next.isEmpty());
    EXPECT_EQ(next[0].title(), XtreamCatalogue::programmeTitle(0, 4)); // Base64 on the wire; 0-3 have ended
    // The full table keeps the programmes that have ended, so its size is the whole count per
    // channel, while the short guide above begins at programme 4.
    EXPECT_EQ(runOnFakeClock(clock, api->getSimpleDataTable(XtreamCatalogue::liveStreamId(0))).size(),
              catalogue.programmesPerChannel);
}

TEST_F(XtreamApiTest, OddAnswersGiveEmptyResultsOrTheOperationsParseFailure)
{
    auto api = client();
    using Check = std::function<QCoro::Task<int>(XtreamApi &)>;
    // Each operation is reduced to a number so that different result types fit in one table: rows
    // for lists, seasons for a series, 0 or 1 for a film. An empty `count` means that the call
    // must fail with `message`.
    struct Case
    {
        const char *name;
        QString action;
        QByteArray body;
        Check call;
        std::optional<int> count; // none: fails with `message`
        QString message;
    };
    // Each awaited task is a named local: GCC 12 destroys temporaries of a co_await twice.
    const auto live = [](XtreamApi &a) -> QCoro::Task<int> {
        auto task = a.getLiveStreams();
        co_return static_cast<int>((co_await std::move(task)).size());
    };
    const auto vod = [](XtreamApi &a) -> QCoro::Task<int> {
        auto task = a.getVodStreams();
        co_return static_cast<int>((co_await std::move(task)).size());
    };
    const auto series = [](XtreamApi &a) -> QCoro::Task<int> {
        auto task = a.getSeries();
        co_return static_cast<int>((co_await std::move(task)).size());
    };
    const auto categories = [](XtreamApi &a) -> QCoro::Task<int> {
        auto task = a.getLiveCategories();
        co_return static_cast<int>((co_await std::move(task)).size());
    };
    const auto shortEpg = [](XtreamApi &a) -> QCoro::Task<int> {
        auto task = a.getShortEpg(QStringLiteral("1000"));
        co_return static_cast<int>((co_await std::move(task)).size());
    };
    const auto seriesInfo = [](XtreamApi &a) -> QCoro::Task<int> {
        auto task = a.getSeriesInfo(QStringLiteral("5000"));
        co_return static_cast<int>((co_await std::move(task)).episodes().size());
    };
    const auto vodInfo = [](XtreamApi &a) -> QCoro::Task<int> {
        auto task = a.getVodInfo(QStringLiteral("200000"));
        const Movie film = co_await std::move(task);
        co_return film.streamId().isEmpty() ? 0 : 1;
    };
    // Empty or blank bodies, null, false and an empty list give no rows, and a lone object counts
    // as a list of one. Of the five mixed elements only the two objects are kept. Text that is no
    // JSON fails; the three stream lists use their own message, categories the general one. The
    // info calls need an object, so a list or a text is malformed.
    const Case cases[] = {
        {"live empty", "get_live_streams", "", live, 0, {}},
        {"vod blank", "get_vod_streams", " \n ", vod, 0, {}},
        {"series empty", "get_series", "", series, 0, {}},
        {"categories empty", "get_live_categories", "", categories, 0, {}},
        {"short guide empty", "get_short_epg", "", shortEpg, 0, {}},
        {"live single object", "get_live_streams", R"({"stream_id":7,"name":"Solo"})", live, 1, {}},
        {"live mixed elements", "get_live_streams", R"([{"stream_id":7},3,"x",null,{"stream_id":8}])", live, 2, {}},
        {"live null", "get_live_streams", "null", live, 0, {}},
        {"categories false", "get_live_categories", "false", categories, 0, {}},
        {"short guide as list", "get_short_epg", "[]", shortEpg, 0, {}},
        {"live html", "get_live_streams", "<html>Maintenance</html>", live, {}, QStringLiteral("Invalid live list payload")},
        {"vod truncated", "get_vod_streams", R"([{"stream_id":1},{"stream)", vod, {}, QStringLiteral("Invalid VOD list payload")},
        {"series garbage", "get_series", "{oops", series, {}, QStringLiteral("Invalid series list payload")},
        {"categories garbage", "get_live_categories", "[1,", categories, {}, QStringLiteral("Invalid JSON body")},
        {"series info list", "get_series_info", "[]", seriesInfo, {}, QStringLiteral("Malformed get_series_info response")},
        {"vod info list", "get_vod_info", "[]", vodInfo, {}, QStringLiteral("Malformed get_vod_info response")},
        {"vod info text", "get_vod_info", R"("gone")", vodInfo, {}, QStringLiteral("Malformed get_vod_info response")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel.clearFaults();
        // The fault is queued for this one action and used up by one answer. A retry would get the
        // normal answer and succeed, so it would show in the result as well as in the count below.
        panel.queueFaults(c.action, {PanelFault::body(c.body)});
        // The panel counts across the whole table, so each row compares with the count taken just
        // before its call.
        const int before = panel.requestCount();
        try {
            const int got = runOnFakeClock(clock, c.call(*api));
            ASSERT_TRUE(c.count) << "expected a failure";
            EXPECT_EQ(got, *c.count);
        } catch (const XtreamException &e) {
            ASSERT_FALSE(c.count) << e.toString().toStdString();
            EXPECT_EQ(e.kind(), XtreamErrorKind::parse);
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(panel.requestCount() - before, 1) << "parse failures are not retried";
    }
}

TEST_F(XtreamApiTest, AnAnswerAnnouncedOverTheCapFailsAtOnceAsAParseFailure)
{
    // Only the declared length is changed, to four times the cap; the body stays the normal one.
    // The failure therefore has to come from the announced size, before that many bytes are read.
    auto api = client();
    panel.queueFaults(QStringLiteral("get_vod_streams"), {PanelFault{[](const StandInReply &normal) {
                          StandInReply reply = normal;
                          reply.declaredLength = 4 * XtreamApi::maxAnswerBytes;
                          return reply;
                      }}});
    const std::optional<XtreamException> failure = failureOf(clock, api->getVodStreams());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), XtreamErrorKind::parse);
    EXPECT_EQ(failure->message(), QStringLiteral("Answer too large"));
    EXPECT_EQ(panel.requestCount(), 1) << "not retried";
}

TEST_F(XtreamApiTest, StatusesThatAreNotRetriedFailAtOnceAndTellTheGovernor)
{
    // Holds the failure the caller sees and, separately, what the guard remembers:
    // `backgroundAfter` is the block that background work meets afterwards, empty when it may go
    // on.
    struct Case
    {
        PanelFault fault;
        XtreamErrorKind kind;
        QString message;
        std::optional<GuardBlock> backgroundAfter;
    };
    // The same error kind does not imply the same pause. 404 and 451 are both `refused`, but only
    // 451 blocks background work; 429 is `refused` too and asks for a slow-down. 204 and 304 are
    // unexpected and leave no pause.
    const Case cases[] = {
        {PanelFault::status(401), XtreamErrorKind::auth, QStringLiteral("Unauthorized (HTTP 401/403)"), GuardBlock::lineRefused},
        {PanelFault::htmlError(403), XtreamErrorKind::auth, QStringLiteral("Unauthorized (HTTP 401/403)"), GuardBlock::lineRefused},
        {PanelFault::htmlError(404), XtreamErrorKind::refused, QStringLiteral("Provider refused the line (HTTP 404)"), {}},
        {PanelFault::status(451), XtreamErrorKind::refused, QStringLiteral("Provider refused the line (HTTP 451)"), GuardBlock::lineRefused},
        {PanelFault::tooManyRequests(90), XtreamErrorKind::refused, QStringLiteral("Provider refused the line (HTTP 429)"), GuardBlock::slowDown},
        {PanelFault::status(204), XtreamErrorKind::unknown, QStringLiteral("Unexpected HTTP 204"), {}},
        {PanelFault::status(304), XtreamErrorKind::unknown, QStringLiteral("Unexpected HTTP 304"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A fresh host for each case: the governor remembers refusals and slow-downs.
        XtreamPanel fresh;
        fresh.queueFaults(XtreamPanel::anyAction, {c.fault});
        XtreamApi api(fresh.baseUrl(), fresh.account().username, fresh.account().password);
        const std::optional<XtreamException> failure = failureOf(clock, api.getLiveCategories());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), c.kind);
        EXPECT_EQ(failure->message(), c.message);
        EXPECT_EQ(fresh.requestCount(), 1);
        // Asks the guard without sending anything. The request above was a user's, so this shows
        // that a refusal met by the user also stops background work on that host.
        const std::optional<ProviderPausedException> pause = api.backgroundPause();
        EXPECT_EQ(pause ? std::optional<GuardBlock>(pause->block()) : std::nullopt, c.backgroundAfter);
        if (c.backgroundAfter == GuardBlock::lineRefused) {
            EXPECT_EQ(pause->message(), QStringLiteral("Provider refused this line — background work paused"));
            // The fake clock has not moved since the refusal, so the full 900 seconds are still to
            // go.
            EXPECT_EQ(api.backgroundResumeIn(), std::chrono::seconds(900));
        }
    }
}

// ---- retries -------------------------------------------------------------------------------

TEST_F(XtreamApiTest, ServerErrorsAreRetriedAfterHalfASecondThenTwoSeconds)
{
    // Queued faults are used up one by one: the first two requests get 503 and the third finds the
    // queue empty and gets the normal answer.
    panel.queueFaults(XtreamPanel::anyAction, {PanelFault::htmlError(503), PanelFault::serverError(503)});
    auto api = client();
    XtreamLogCapture log;
    std::vector<std::int64_t> arrivals;
    const QList<Category> categories = runOnFakeClock(clock, api->getLiveCategories(), &panel, &arrivals);
    EXPECT_EQ(categories.size(), panel.catalogue().liveCategories);
    EXPECT_EQ(panel.requestCount(), 3);
    // The waits add up: the first attempt at 0, the second 500 ms later at 500, the third another
    // 2,000 ms later at 2,500. No fake time passes while a request is on the wire.
    EXPECT_EQ(arrivals, (std::vector<std::int64_t>{0, 500, 2500}));
    EXPECT_TRUE(log.contains(QStringLiteral("XTREAM retry 1/3 after Server error 503 — waiting 500ms")));
    EXPECT_TRUE(log.contains(QStringLiteral("XTREAM retry 2/3 after Server error 503 — waiting 2000ms")));
}

TEST_F(XtreamApiTest, FourServerErrorsFailAfterTenAndAHalfSecondsOfWaiting)
{
    // setFault stays in force for each request, unlike queueFaults, so no attempt can succeed.
    panel.setFault(XtreamPanel::anyAction, PanelFault::serverError(502));
    auto api = client();
    std::vector<std::int64_t> arrivals;
    Running<QList<Category>> running(api->getLiveCategories(), clock);
    driveUntil(clock, [&] { return running.done(); }, &panel, &arrivals);
    // Three retries follow the first attempt, after 500, 2,000 and 8,000 ms: 0, 500, 2,500 and
    // 10,500.
    EXPECT_EQ(arrivals, (std::vector<std::int64_t>{0, 500, 2500, 10500}));
    // The end coincides with the fourth request, so there is no further wait after the last
    // failure.
    EXPECT_EQ(running.endedAtMs(), 10'500);
    try {
        running.value();
        FAIL() << "expected a failure";
    } catch (const XtreamException &e) {
        EXPECT_EQ(e.kind(), XtreamErrorKind::providerDown);
        EXPECT_EQ(e.message(), QStringLiteral("Server error 502"));
    }
}

TEST_F(XtreamApiTest, TransportFailuresAreRetriedAndEndWithTheLastOne)
{
    // Qt sends a request again by itself when a connection drops before any answer, so the
    // panel may see more requests than the client makes attempts.
    const struct
    {
        const char *name;
        PanelFault fault;
        QString message;
    } cases[] = {
        {"reset", PanelFault::reset(), QStringLiteral("HTTP client error: Connection reset by the provider")},
        {"closed", PanelFault::closeWithoutAnswer(), QStringLiteral("HTTP client error: Connection reset by the provider")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel has another port and so a guard of its own; failures counted for the
        // previous case would otherwise weigh on this one.
        XtreamPanel fresh;
        fresh.setFault(XtreamPanel::anyAction, c.fault);
        XtreamApi api(fresh.baseUrl(), fresh.account().username, fresh.account().password);
        XtreamLogCapture log;
        const std::optional<XtreamException> failure = failureOf(clock, api.getLiveCategories());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), XtreamErrorKind::network);
        EXPECT_EQ(failure->message(), c.message);
        // The reason sits in the cause: the client's own exception only says `network`, and the
        // HTTP error beneath it tells whether the provider stayed silent.
        EXPECT_TRUE(XtreamApi::isNoAnswer(failure->cause()));
        EXPECT_TRUE(log.contains(QStringLiteral("XTREAM retry 3/3 after ") + c.message));
        EXPECT_GE(fresh.requestCount(), 4);
    }
}

TEST_F(XtreamApiTest, ATimeOutAfterTheStatusLineCountsAsAnAnswer)
{
    // A reset first (one no-answer), then a time-out: only a time-out after the status line
    // tells the governor that the provider is there.
    const struct
    {
        // `noAnswersAfter` is the count expected after the time-out. The reset has brought it to
        // 1: an answer that got as far as its status line puts it back to 0, while a time-out
        // without one leaves it at 1, neither adding nor clearing.
        const char *name;
        PanelFault stall;
        int noAnswersAfter;
    } cases[] = {
        {"stalled body", PanelFault::stallBody(4), 0},
        {"no status line", PanelFault::stall(), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        XtreamPanel fresh;
        fresh.setFault(XtreamPanel::anyAction, PanelFault::reset());
        XtreamApiOptions options;
        // Puts the time limit of each attempt on the fake clock, so that it can be made to run out
        // by advancing the clock below.
        options.timeoutClock = &clock;
        XtreamApi api(fresh.baseUrl(), fresh.account().username, fresh.account().password, options);
        const std::shared_ptr<HostGuard> guard = api.guard();

        Running<QList<Category>> running(api.getLiveCategories(), clock);
        // Waits in real time, without moving the clock, until the first attempt has failed. The
        // client is then in its 500 ms wait, so the fault can be swapped before the next request.
        ASSERT_TRUE(waitUntil([&] { return guard->breaker().noAnswerCount() == 1; }));
        fresh.setFault(XtreamPanel::anyAction, c.stall);
        // Taken here and not assumed to be 1, because the dropped connection may have been tried
        // twice by Qt.
        const int before = fresh.requestCount();
        // Ends exactly the wait before the first retry; the request that follows meets the stall.
        clock.advanceMs(500);
        ASSERT_TRUE(waitUntil([&] { return fresh.requestCount() == before + 1; }));
        // Lets the status line, if the panel sends one, reach the client before time moves.
        // Otherwise both cases would look like a time-out without an answer.
        spin(20);
        EXPECT_FALSE(running.done());
        clock.advance(XtreamApi::requestTimeout);
        // The attempt has given up its slot, so the guard has been told the outcome and the count
        // can be read.
        ASSERT_TRUE(waitUntil([&] { return XtreamApi::requestsInFlight() == 0; }));
        EXPECT_EQ(guard->breaker().noAnswerCount(), c.noAnswersAfter);

        fresh.clearFaults();
        driveUntil(clock, [&] { return running.done(); });
        EXPECT_NO_THROW(running.value()) << "the third attempt gets the answer";
        // One request that timed out and one that was answered, which is why the count is compared
        // with the value taken before both.
        EXPECT_EQ(fresh.requestCount(), before + 2);
    }
}

TEST_F(XtreamApiTest, ATimedOutAttemptFailsWithRequestTimedOut)
{
    panel.setFault(XtreamPanel::anyAction, PanelFault::stall());
    XtreamApiOptions options;
    options.timeoutClock = &clock;
    auto api = client(options);
    std::vector<std::int64_t> arrivals;
    const std::optional<XtreamException> failure = failureOf(clock, api->getLiveStreams(), &panel, &arrivals);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), XtreamErrorKind::network);
    // Each start is the previous one plus the limit and the wait: 0 + 60,000 + 500 = 60,500; then
    // + 60,000 + 2,000 = 122,500; then + 60,000 + 8,000 = 190,500.
    EXPECT_EQ(failure->message(), QStringLiteral("Request timed out"));
    // Lists get 60 s per attempt, then the usual waits.
    EXPECT_EQ(arrivals, (std::vector<std::int64_t>{0, 60'500, 122'500, 190'500}));
    // Four time-outs in a row and still no count: a request that timed out is not taken as proof
    // that the provider is gone, so the breaker is not moved by slow lists.
    EXPECT_EQ(api->guard()->breaker().noAnswerCount(), 0);
}

TEST_F(XtreamApiTest, ABackgroundRetryNeedsRoomInTheHourlyAllowance)
{
    panel.setFault(XtreamPanel::anyAction, PanelFault::serverError(503));
    auto api = client();
    const std::shared_ptr<HostGuard> guard = api->guard();
    // Uses up the whole hour's allowance directly on the guard, without sending anything. The
    // first attempt below still goes out, so it is the retry that runs into the full allowance.
    for (int i = 0; i < BackgroundBudget::hourlyCap; ++i)
        ASSERT_TRUE(guard->budget().reserve(guard->now(), false));
    XtreamLogCapture log;
    const std::optional<XtreamException> failure = failureOf(clock, api->getLiveCategories(backgroundContext()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("Server error 503")) << "the previous attempt's failure, not the pause";
    EXPECT_EQ(panel.requestCount(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("XTREAM retry 1/3 not sent to 127.0.0.1 — "
                                            "Background allowance for this provider used up this hour")));
}

TEST_F(XtreamApiTest, BackgroundRetriesAreSpacedByTheAllowance)
{
    panel.queueFaults(XtreamPanel::anyAction, {PanelFault::serverError(503)});
    auto api = client();
    const std::shared_ptr<HostGuard> guard = api->guard();
    // The allowance's last slot lies 3 s ahead, so the retry waits past its own 500 ms.
    ASSERT_EQ(guard->budget().reserve(guard->now(), false), std::chrono::microseconds(0));
    ASSERT_EQ(guard->budget().reserve(guard->now(), false), std::chrono::microseconds(3s));
    std::vector<std::int64_t> arrivals;
    runOnFakeClock(clock, api->getLiveCategories(backgroundContext()), &panel, &arrivals);
    // The slots at 0 and 3 s are taken, so the retry gets 6 s; its own delay of 500 ms is shorter
    // and has no effect.
    EXPECT_EQ(arrivals, (std::vector<std::int64_t>{0, 6000}));
}

// ---- the governor ---------------------------------------------------------------------------

TEST_F(XtreamApiTest, A429CoolsTheHostUntilAUserTapIsAnswered)
{
    // An HTTP date is written when the case runs, from the fake wall clock of that moment.
    const auto inSeconds = [](int seconds) { return [=](const Clock &) { return PanelFault::tooManyRequests(seconds); }; };
    // The header's wish is kept within limits: 120 s is used as it stands, 5 s is raised to 60 s,
    // 5,000 s is lowered to 1,800 s, and unreadable text counts as 60 s.
    const struct
    {
        const char *name;
        std::function<PanelFault(const Clock &)> fault;
        std::chrono::seconds cooling;
    } cases[] = {
        {"seconds", inSeconds(120), 120s},
        {"HTTP date",
         [](const Clock &c) { return PanelFault::tooManyRequestsUntil(QDateTime::fromMSecsSinceEpoch(c.nowMs() + 300'000)); },
         300s},
        {"too short", inSeconds(5), 60s},
        {"too long", inSeconds(5000), 1800s},
        {"unreadable", [](const Clock &) { return PanelFault::tooManyRequestsRaw("soon"); }, 60s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        XtreamPanel fresh;
        fresh.queueFaults(XtreamPanel::anyAction, {c.fault(clock)});
        XtreamApi api(fresh.baseUrl(), fresh.account().username, fresh.account().password);
        const std::shared_ptr<HostGuard> guard = api.guard();

        // Read before the request, but the 429 arrives at the same fake time, so it serves as the
        // moment of the answer.
        const GuardTime answeredAt = guard->now();
        const std::optional<XtreamException> refused = failureOf(clock, api.getLiveCategories());
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->kind(), XtreamErrorKind::refused);
        ASSERT_TRUE(guard->breaker().coolUntil());
        // An HTTP date counts whole seconds.
        EXPECT_LE(*guard->breaker().coolUntil() - answeredAt, c.cooling);
        // Together with the line above this allows the range (cooling - 1 s, cooling]. A date
        // header has no fraction of a second, so the period may come out up to a second short; the
        // cases in seconds fit the same range.
        EXPECT_GT(*guard->breaker().coolUntil() - answeredAt, c.cooling - 1s);

        // Background work stops; a user may tap once a minute, counted from the 429.
        for (const RequestContext &context : {backgroundContext(), RequestContext{}}) {
            // Driven by hand and not through failureOf, since the block is wanted and pausedBlock
            // reads it from the stored exception.
            Running<QList<Category>> running(api.getLiveCategories(context), clock);
            driveUntil(clock, [&] { return running.done(); });
            EXPECT_EQ(pausedBlock(running.error()), GuardBlock::slowDown);
        }
        ProviderPausedException expected = ProviderPausedException::of(GuardBlock::slowDown);
        EXPECT_EQ(expected.message(), QStringLiteral("Provider asked us to slow down — requests paused for a minute"));
        EXPECT_EQ(expected.kind(), XtreamErrorKind::network);
        // Still only the request that met the 429: both paused calls failed without reaching the
        // panel.
        EXPECT_EQ(fresh.requestCount(), 1);

        // One minute is enough for the tap even where the host is to cool for 1,800 s. The panel's
        // queue held a single fault, so the tap gets a normal answer.
        clock.advance(60s);
        EXPECT_NO_THROW(runOnFakeClock(clock, api.getLiveCategories())) << "the tap";
        EXPECT_FALSE(guard->breaker().coolUntil()) << "a 200 ends the slow-down";
        EXPECT_NO_THROW(runOnFakeClock(clock, api.getLiveCategories(backgroundContext())));
        // The 429, the tap and one background request, which could go because the tap's 200 ended
        // the cooling.
        EXPECT_EQ(fresh.requestCount(), 3);
    }
}

TEST_F(XtreamApiTest, TwoNoAnswersOpenTheBreakerForLongerEachTime)
{
    // Nothing listens at this address, so each attempt is refused at once and no panel is needed.
    XtreamApi api(XtreamPanel::refusedBaseUrl(), QStringLiteral("u"), QStringLiteral("p"));
    const std::shared_ptr<HostGuard> guard = api.guard();

    // Attempt 0 at 0 s and attempt 1 at 0.5 s are refused: the second opens the breaker.
    const std::optional<XtreamException> first = failureOf(clock, api.authenticate());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind(), XtreamErrorKind::network);
    EXPECT_EQ(first->message(), QStringLiteral("HTTP client error: Connection refused"));
    ASSERT_TRUE(guard->breaker().openUntil());
    EXPECT_EQ(guard->breaker().openings(), 1);
    // Counted from the second refusal at 0.5 s, so the breaker is open until 600.5 s.
    EXPECT_EQ(*guard->breaker().openUntil(), GuardTime(500ms) + 600s);

    // Once the open period has run out, one probe may go; it is refused again, and the breaker
    // opens for twice as long, then twice as long again.
    for (const std::chrono::seconds period : {1200s, 2400s}) {
        SCOPED_TRACE(period.count());
        // Advances exactly to the end of the open period, which shows that the limit itself
        // already lets a probe through.
        clock.advance(*guard->breaker().openUntil() - guard->now());
        const GuardTime probeAt = guard->now();
        const std::optional<XtreamException> again = failureOf(clock, api.authenticate());
        ASSERT_TRUE(again);
        // The message shows that the probe was really sent and refused; a request held back by the
        // guard would carry the pause text.
        EXPECT_EQ(again->message(), QStringLiteral("HTTP client error: Connection refused"));
        // The first probe goes at 600.5 s and opens the breaker until 1,800.5 s; the next goes
        // then and opens it until 4,200.5 s.
        EXPECT_EQ(*guard->breaker().openUntil(), probeAt + period);
    }

    // Background work is paused while the breaker is open.
    const std::optional<ProviderPausedException> pause = api.backgroundPause();
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->block(), GuardBlock::breakerOpen);
    EXPECT_EQ(pause->message(), QStringLiteral("Provider not answering — requests paused for a few minutes"));
}

TEST_F(XtreamApiTest, RequestsQueuedBeforeTheBreakerOpensFailWithTheBreakerKind)
{
    XtreamApi api(XtreamPanel::refusedBaseUrl(), QStringLiteral("u"), QStringLiteral("p"));
    const std::shared_ptr<HostGuard> guard = api.guard();
    // 18 user requests are granted from a full bucket; the three behind them wait in the queue.
    std::vector<std::unique_ptr<Running<XtreamAccount>>> running;
    // Each authenticate() runs up to its first suspension as it is started, so the guard's queue
    // can be read right after the loop, before any event is handled: 21 - 18 = 3.
    for (int i = 0; i < 21; ++i)
        running.push_back(std::make_unique<Running<XtreamAccount>>(api.authenticate(), clock));
    EXPECT_EQ(guard->waiting(), 3);
    driveUntil(clock, [&] {
        return std::all_of(running.begin(), running.end(), [](const auto &r) { return r->done(); });
    });
    // One opening, although many requests had already been granted: what becomes of them does not
    // open the breaker a second time.
    EXPECT_EQ(guard->breaker().openings(), 1);
    for (int i = 18; i < 21; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pausedBlock(running[i]->error()), GuardBlock::breakerOpen);
        // The gate starts requests at least 200 ms apart, so the first refusal comes at 0 and the
        // second at 200 ms. The queued requests end at that moment instead of waiting for tokens.
        EXPECT_EQ(running[i]->endedAtMs(), 200) << "failed when the second no-answer opened the breaker";
    }
}

TEST_F(XtreamApiTest, ACancelledRequestIsNotSent)
{
    auto api = client();
    CancelSource cancel;
    // Cancelled before the call is made, so the client must look at the token before it sends and
    // not only while it waits for an answer.
    cancel.cancel();
    const std::optional<XtreamException> failure = failureOf(clock, api->getLiveStreams({}, RequestContext{}.withCancel(cancel.token())));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), XtreamErrorKind::unknown);
    EXPECT_EQ(failure->message(), QStringLiteral("Request no longer wanted — not sent"));
    EXPECT_EQ(panel.requestCount(), 0);
}

// ---- the program-wide gate -----------------------------------------------------------------

TEST_F(XtreamApiTest, NoMoreThanTwoRequestsAreInFlightAndStartsAreSpaced)
{
    // Held-back answers make the requests overlap; with immediate answers the limit of two might
    // never be reached.
    panel.setFault(XtreamPanel::anyAction, PanelFault::stall(150));
    auto api = client();
    // A second client on another host shares the gate.
    XtreamPanel other;
    other.setFault(XtreamPanel::anyAction, PanelFault::stall(150));
    XtreamApi otherApi(other.baseUrl(), other.account().username, other.account().password);

    std::vector<std::unique_ptr<Running<QList<Category>>>> running;
    for (int i = 0; i < 3; ++i)
        running.push_back(std::make_unique<Running<QList<Category>>>(api->getLiveCategories(), clock));
    running.push_back(std::make_unique<Running<QList<Category>>>(otherApi.getLiveCategories(), clock));
    int maxInFlight = 0;
    int maxWaiting = 0;
    std::vector<std::int64_t> arrivals;
    // The counts are sampled inside the condition because driveUntil calls it in each round,
    // before and after the spin. Reading them once at the end would give 0.
    driveUntil(
        clock,
        [&] {
            maxInFlight = std::max(maxInFlight, XtreamApi::requestsInFlight());
            maxWaiting = std::max(maxWaiting, XtreamApi::requestsWaitingAtGate());
            return std::all_of(running.begin(), running.end(), [](const auto &r) { return r->done(); });
        },
        &panel, &arrivals);
    for (const auto &r : running)
        EXPECT_NO_THROW(r->value());
    // Four requests and two slots: two run while two wait, counted over both hosts.
    EXPECT_EQ(maxInFlight, 2);
    EXPECT_EQ(maxWaiting, 2);
    EXPECT_EQ(panel.server().maxActiveRequests(), 2);
    // Only the first panel's requests are noted, hence three and not four.
    ASSERT_EQ(arrivals.size(), 3u);
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i] - arrivals[i - 1], 200) << i;
}

TEST(XtreamRequestGate, HandsFreedSlotsToWaitersInTheOrderTheyCame)
{
    XtreamRequestGate gate(2);
    std::vector<int> order;
    // The gate and the list come in as parameters, not captures: a coroutine lambda's captures
    // live in the lambda object, not in the coroutine frame. The references point to locals that
    // outlive the tasks.
    const auto take = [](XtreamRequestGate &g, std::vector<int> &o, int id) -> QCoro::Task<void> {
        auto acquiring = g.acquire();
        co_await std::move(acquiring);
        o.push_back(id);
    };
    std::vector<QCoro::Task<void>> tasks;
    for (int id = 1; id <= 5; ++id)
        tasks.push_back(take(gate, order, id));
    // The first two acquire without suspending, so they have finished as soon as they were
    // started; 3, 4 and 5 are left in the queue.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(gate.freeSlots(), 0);
    EXPECT_EQ(gate.waiting(), 3);
    gate.release();
    gate.release();
    EXPECT_EQ(gate.freeSlots(), 0) << "the slots went to waiters, not back to the pool";
    // The waiters have been given their slots by now but resume through the event loop, so the
    // order is checked only after it has run.
    spin(10);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    // Of these two releases the first goes to waiter 5, the last in the queue, and the second
    // finds nobody waiting, so one slot returns to the pool.
    gate.release();
    gate.release();
    spin(10);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(gate.freeSlots(), 1);
}

// ---- disposal -----------------------------------------------------------------------------

TEST_F(XtreamApiTest, DisposeEndsRequestsWithoutSendingMore)
{
    // While waiting 8 s before its last attempt: the previous failure, no fourth request.
    {
        panel.setFault(XtreamPanel::anyAction, PanelFault::serverError(500));
        auto api = client();
        Running<QList<Category>> running(api->getLiveCategories(), clock);
        // Three requests seen and a sleep pending put the client in the 8 s wait before its last
        // attempt. The spin after it lets the third answer settle before dispose.
        driveUntil(clock, [&] { return panel.requestCount() == 3 && clock.pendingSleeps() > 0; });
        spin(20);
        api->dispose();
        driveUntil(clock, [&] { return running.done(); });
        try {
            running.value();
            FAIL() << "expected a failure";
        } catch (const XtreamException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Server error 500"));
        }
        EXPECT_EQ(panel.requestCount(), 3);
        // The next block counts from zero and sets its own fault, so both the faults and the
        // recorded requests are cleared.
        panel.clearFaults();
        panel.clearRequests();
    }
    // In flight: a transport failure without retry.
    {
        // An answer that never comes keeps the request on the wire until dispose ends it.
        panel.setFault(XtreamPanel::anyAction, PanelFault::stall(kForever));
        auto api = client();
        Running<QList<Category>> running(api->getLiveCategories(), clock);
        ASSERT_TRUE(waitUntil([&] { return panel.requestCount() == 1; }));
        api->dispose();
        driveUntil(clock, [&] { return running.done(); });
        try {
            running.value();
            FAIL() << "expected a failure";
        } catch (const XtreamException &e) {
            EXPECT_EQ(e.kind(), XtreamErrorKind::network);
            EXPECT_EQ(e.message(), QStringLiteral("HTTP client error: HTTP request failed. Client is already closed."));
        }
        EXPECT_EQ(panel.requestCount(), 1);
        // The client closed the connection itself, which says nothing about the provider, so the
        // guard's count stays at 0.
        EXPECT_EQ(api->guard()->breaker().noAnswerCount(), 0);
        // Afterwards: at once.
        const std::optional<XtreamException> later = failureOf(clock, api->authenticate());
        ASSERT_TRUE(later);
        EXPECT_EQ(later->message(), QStringLiteral("HTTP client error: HTTP request failed. Client is already closed."));
        EXPECT_EQ(panel.requestCount(), 1);
        panel.clearRequests();
    }
    // Destroyed while a request runs: the request still ends, as after dispose.
    {
        // The endless stall has not been cleared, so the request is certainly running when the
        // client is destroyed. Only the request list was cleared, which makes a count of 1 right
        // again.
        auto api = client();
        Running<QList<Category>> running(api->getLiveCategories(), clock);
        driveUntil(clock, [&] { return panel.requestCount() == 1; });
        api.reset();
        driveUntil(clock, [&] { return running.done(); });
        EXPECT_TRUE(running.error());
    }
}

// ---- TLS ----------------------------------------------------------------------------------

TEST_F(XtreamApiTest, ServesAPanelOverTlsWithItsCertificateAuthority)
{
    XtreamPanel secure(XtreamPanel::Transport::Tls);
    ASSERT_TRUE(secure.baseUrl().startsWith(QStringLiteral("https://")));
    XtreamApiOptions trusted;
    // The panel's certificate comes from an authority that the system does not know, so the client
    // is given that authority through its options. The second client below goes without it and
    // must fail.
    trusted.extraCaCertificates = XtreamPanel::caCertificates();
    XtreamApi api(secure.baseUrl(), secure.account().username, secure.account().password, trusted);
    EXPECT_EQ(runOnFakeClock(clock, api.getLiveStreams()).size(), secure.catalogue().liveChannels);

    XtreamApi untrusted(secure.baseUrl(), secure.account().username, secure.account().password);
    const std::optional<XtreamException> failure = failureOf(clock, untrusted.authenticate());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), XtreamErrorKind::network);
    EXPECT_FALSE(XtreamApi::isNoAnswer(failure->cause())) << "a TLS failure is not the provider's silence";
}

// ---- credentials in texts ------------------------------------------------------------------

QStringList causeTexts(std::exception_ptr error)
{
    // Walks down the chain of causes: each XtreamException adds its texts and leads on to its
    // cause, and any other exception ends the walk. A null error gives an empty list.
    QStringList texts;
    while (error) {
        try {
            std::rethrow_exception(error);
        } catch (const XtreamException &e) {
            texts << e.message() << e.toString() << QString::fromUtf8(e.what());
            // Overwriting the pointer inside the handler is fine: the exception being handled
            // stays alive until the handler is left, so `e` remains valid up to `continue`.
            error = e.cause();
            continue;
        } catch (const HttpError &e) {
            texts << e.message() << QString::fromUtf8(e.what());
        } catch (const std::exception &e) {
            texts << QString::fromUtf8(e.what());
        }
        break;
    }
    return texts;
}

TEST_F(XtreamApiTest, ErrorTextsAndLogsNeverCarryTheCredentials)
{
    XtreamPanelAccount line;
    line.username = QStringLiteral("alice.secret-user");
    line.password = QStringLiteral("pa ss+w&rd#42%");
    panel.setAccount(line);
    // Besides the plain values the list holds the encodings a URL could carry, with the space as
    // %20 and as +. The last two entries catch a query string that was printed in yet another
    // encoding.
    const QStringList secrets = {
        line.username, line.password, QString::fromLatin1(QUrl::toPercentEncoding(line.password)),
        QStringLiteral("pa+ss%2Bw%26rd%2342%25"), QStringLiteral("password=p"), QStringLiteral("username=a"),
    };

    // Each row takes another path to a failure, as the texts are built in different places:
    // connection, status, parsing, time-out, redirect and name lookup. The stalled row gets the
    // fake clock, so its limits pass without real waiting.
    const struct
    {
        const char *name;
        QString base;
        std::optional<PanelFault> fault;
        XtreamApiOptions options;
    } cases[] = {
        {"refused", XtreamPanel::refusedBaseUrl(), {}, {}},
        {"reset", panel.baseUrl(), PanelFault::reset(), {}},
        {"server error page", panel.baseUrl(), PanelFault::htmlError(500), {}},
        {"unauthorised", panel.baseUrl(), PanelFault::status(401), {}},
        {"bad JSON", panel.baseUrl(), PanelFault::body("{\"user_info\":"), {}},
        {"stalled", panel.baseUrl(), PanelFault::stall(), XtreamApiOptions{&clock, &clock, {}}},
        {"redirect without a target", panel.baseUrl(), PanelFault::status(302), {}},
        {"host not found", QStringLiteral("http://no-such-host.invalid"), {}, {}},
    };
    // One capture spans all the cases, retries included, and its lines are checked together after
    // the loop.
    XtreamLogCapture log;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel.clearFaults();
        if (c.fault)
            panel.setFault(XtreamPanel::anyAction, *c.fault);
        XtreamApi api(c.base, line.username, line.password, c.options);
        Running<XtreamAccount> running(api.authenticate(), clock);
        driveUntil(clock, [&] { return running.done(); });
        ASSERT_TRUE(running.error());
        const QStringList texts = causeTexts(running.error());
        // Without this the checks below would pass on an empty list and prove nothing.
        ASSERT_FALSE(texts.isEmpty());
        for (const QString &text : texts) {
            for (const QString &secret : secrets)
                EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        }
    }
    for (const QString &line : log.lines()) {
        for (const QString &secret : secrets)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}

// ---- static helpers -----------------------------------------------------------------------

TEST(XtreamApiStatics, IsNoAnswerTellsTheProvidersSilenceFromOtherFailures)
{
    // Refused, closed by the other side and not reached in time count as silence. A failed name
    // lookup, a TLS error, a closed client, a request time-out or a cancellation do not, and a
    // null pointer gives false instead of throwing.
    const struct
    {
        std::exception_ptr error;
        bool expected;
    } cases[] = {
        {std::make_exception_ptr(HttpError(HttpErrorKind::ConnectionRefused, "x")), true},
        {std::make_exception_ptr(HttpError(HttpErrorKind::RemoteClosed, "x")), true},
        {std::make_exception_ptr(HttpError(HttpErrorKind::ConnectTimeout, "x")), true},
        {std::make_exception_ptr(HttpError(HttpErrorKind::RequestTimeout, "x")), false},
        {std::make_exception_ptr(HttpError(HttpErrorKind::HostNotFound, "x")), false},
        {std::make_exception_ptr(HttpError(HttpErrorKind::Tls, "x")), false},
        {std::make_exception_ptr(HttpError(HttpErrorKind::Closed, "x")), false},
        {std::make_exception_ptr(HttpError(HttpErrorKind::Other, "x", 0, QNetworkReply::UnknownNetworkError)), false},
        // The client's own error says nothing; its cause does.
        {std::make_exception_ptr(XtreamException(XtreamErrorKind::network, "x",
                                                 std::make_exception_ptr(HttpError(HttpErrorKind::ConnectionRefused, "x")))),
         false},
        {std::make_exception_ptr(XtreamException(XtreamErrorKind::network, "x")), false},
        {std::make_exception_ptr(TimeoutError()), false},
        {std::make_exception_ptr(CancelledError()), false},
        {std::exception_ptr(), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(XtreamApi::isNoAnswer(cases[i].error), cases[i].expected) << i;
}

TEST(XtreamApiStatics, RetryAfterReadsSecondsOrAnHttpDate)
{
    // The wall clock starts on a whole second. An HTTP date has no smaller unit, so the
    // differences below come out exact.
    FakeClock clock(1'700'000'000'000);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMs(), QTimeZone::utc());
    const auto date = [&](int offsetSecs) {
        // The C locale keeps the English names of days and months that the header needs on a
        // machine with another language. GMT is literal text, which is right because `now` is in
        // UTC.
        return QLocale::c().toString(now.addSecs(offsetSecs), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
    };
    using std::chrono::microseconds;
    EXPECT_EQ(XtreamApi::retryAfter("120", clock), microseconds(120s));
    // The bare reading of the header: 7 s stays 7 s, and a date in the past gives a negative time.
    // The lower limit of 60 s is not applied here.
    EXPECT_EQ(XtreamApi::retryAfter(" 7 ", clock), microseconds(7s));
    EXPECT_EQ(XtreamApi::retryAfter(date(300), clock), microseconds(300s));
    EXPECT_EQ(XtreamApi::retryAfter(date(-30), clock), microseconds(-30s));
    EXPECT_EQ(XtreamApi::retryAfter("", clock), std::nullopt);
    EXPECT_EQ(XtreamApi::retryAfter("   ", clock), std::nullopt);
    EXPECT_EQ(XtreamApi::retryAfter("soon", clock), std::nullopt);
}

// ---- large answers -------------------------------------------------------------------------

TEST_F(XtreamApiTest, DecodingALargeListLeavesTheEventLoopResponsive)
{
    XtreamCatalogue catalogue;
    catalogue.liveChannels = 60'000;
    panel.setCatalogue(catalogue);
    auto api = client();
    // The panel writes its answer once; later requests are served from its copy.
    ASSERT_EQ(runTask(api->getLiveStreams()).size(), 60'000);
    // runTask does not move the fake clock, so without this step the second request would wait at
    // the gate for a start slot that never comes.
    clock.advance(HostGuard::startSpacing); // the next start slot is due at once
    // Delivered at a brisk internet pace (about 50 MB/s): over loopback the whole body lands at
    // once and its copy out of the network buffers, not the decode, would be what is measured.
    panel.setFault(XtreamPanel::anyAction, PanelFault::slowBody(256 * 1024, 5));

    // A timer on the UI thread notes the longest gap between its ticks while the list
    // arrives and is decoded.
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    // Two milliseconds is far below the limit of 50, so the timer's own rhythm hardly adds to the
    // result.
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // restart() returns the time since the last tick and begins the next gap. Work that held
        // this thread for 120 ms would delay the tick and show up as a gap of about 120.
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
    });
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    ticker.start();
    const QList<LiveChannel> channels = runTask(api->getLiveStreams());
    ticker.stop();
    // Counts the stretch after the last tick too; otherwise a block right at the end, after which
    // no tick comes, would be missed.
    longestGapMs = std::max(longestGapMs, sinceTick.elapsed());

    ASSERT_EQ(channels.size(), 60'000);
    // The id of the last row shows that the list is complete and in order to its end, not only of
    // the right length.
    EXPECT_EQ(channels.constLast().streamId(), XtreamCatalogue::liveStreamId(59'999));
    EXPECT_LT(longestGapMs, 50) << "the whole request took " << total.elapsed() << " ms";
}

// The stored forms of the models of a list answer, read by the streaming decoder or through a
// QJsonDocument tree and the QJsonObject readers (what the cache reads use).
struct ListKind
{
    const char *name;
    // Reads a whole body with the streaming decoder and gives one stored form for each model.
    std::function<QList<QByteArray>(const QByteArray &)> streamed;
    // Builds the same stored form from one object of the tree.
    std::function<QByteArray(const QJsonObject &)> fromTree;
    // The message with which this list reports a body it cannot read.
    QString failure;
};

// In each entry both ways end in the same cache serialiser. A difference between the bytes
// therefore comes from the reading, and the models need no comparison of their own. The content
// type is plain JSON without a charset.
const ListKind kListKinds[] = {
    {"channels",
     [](const QByteArray &body) {
         QList<QByteArray> forms;
         for (const LiveChannel &c : XtreamAnswerDecoder::liveStreams(body, "application/json"))
             forms.append(c.toCacheJson());
         return forms;
     },
     [](const QJsonObject &o) { return LiveChannel::fromJson(o).toCacheJson(); }, QStringLiteral("Invalid live list payload")},
    {"films",
     [](const QByteArray &body) {
         QList<QByteArray> forms;
         for (const Movie &m : XtreamAnswerDecoder::vodStreams(body, "application/json"))
             forms.append(m.toStreamCacheJson());
         return forms;
     },
     [](const QJsonObject &o) { return Movie::fromStream(o).toStreamCacheJson(); }, QStringLiteral("Invalid VOD list payload")},
    {"series",
     [](const QByteArray &body) {
         QList<QByteArray> forms;
         for (const Series &s : XtreamAnswerDecoder::series(body, "application/json"))
             forms.append(s.toSummaryCacheJson());
         return forms;
     },
     [](const QJsonObject &o) { return Series::fromJson(o).toSummaryCacheJson(); }, QStringLiteral("Invalid series list payload")},
};

QList<QByteArray> treeForms(const QByteArray &body, const ListKind &kind)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // The tree is the yardstick, so the body must be readable by Qt. A body with a typing mistake
    // would otherwise give an empty tree and a misleading comparison.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // A lone object is passed on as an object, so that parseList can treat it as a list of one, as
    // the decoder must.
    const QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    return parseList(value, kind.fromTree);
}

// A literal with the NUL bytes inside it.
template<std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the literal's closing NUL, which is left out: "a\0b" has N = 4 and gives 3 bytes. A
    // QByteArray made from the bare pointer would stop at the first NUL.
    return QByteArray(text, qsizetype(N - 1));
}

// Gives the message of the failure, or the word "read" when the body was accepted, so a body that
// should have been refused shows up as a readable mismatch.
QString decodeFailure(const std::function<void()> &read)
{
    try {
        read();
    } catch (const XtreamException &e) {
        return e.message();
    }
    return QStringLiteral("read");
}

// Every quirk of the answers, read straight from the bytes, gives the models the tree gives.
TEST(XtreamAnswerDecoder, StreamedListsBuildTheModelsTheTreeReadersBuild)
{
    // The rows mix keys of channels, films and series, and each body is read as all three kinds.
    // Each reader therefore also meets keys that it must skip without losing its place.
    const QByteArray bodies[] = {
        // Ids as numbers and as text, padded texts, numbers as text.
        R"([{"stream_id":7,"series_id":"8","name":"  Seven  ","num":"3","added":"1600000000","tmdb":12.0,
            "rating":"5.25","last_modified":" 17 ","category_id":4}])",
        // Booleans of every shape.
        R"([{"stream_id":1,"is_adult":"0","adult":"yes","tv_archive":"1"},{"stream_id":2,"is_adult":"no",
            "tv_archive":true},{"stream_id":3,"is_adult":2,"tv_archive":"YES "},{"stream_id":4,"adult":0.0}])",
        // Escapes: \/, \uXXXX, surrogate pairs, lone surrogates, an unknown escape taken as itself,
        // an escaped key, raw control characters and NUL inside texts.
        bytes("[{\"stream_id\":\"a\\/b\",\"name\":\"Caf\\u00e9 \\ud83d\\ude00 \\ud800 \\udc00x \\q \\\"\",\"stre\\u0061m_icon\":"
              "\"http:\\/\\/x\\/1.png\",\"cover\":\"t\\tu\x01v\",\"plot\":\"a\0b\"}]"),
        // Reals and integers in their text forms: shortest reals, integral reals as digits, the int64
        // edges, a long mantissa, negative zero.
        R"([{"stream_id":1.5,"name":1e18,"category_id":-0.0,"epg_channel_id":9223372036854775808,
            "series_id":-9223372036854775809,"cover":0.1111111111111111111111111111,"genre":1E2,
            "year":123456789012345678901234567890.5,"num":-1.7,"rating":1e-320,"added":1.}])",
        // Lists and objects where texts are expected: compact JSON with sorted keys, the last of
        // duplicate keys.
        R"([{"stream_id":[1,"a",{"b":2,"a":1,"b":3}],"name":{"z":[true,null],"y":1.50},"cast":[],"plot":{},
            "stream_headers":{"User-Agent":"x","Referer":5,"X":[1],"User-Agent":"y"},"backdrop_path":["", " ",[2],"b"]}])",
        // Duplicate keys: the last one counts, also when it is null.
        R"([{"stream_id":1,"stream_id":2,"name":"a","name":null,"rating":1,"rating":"2"}])",
        // A single object, non-object elements, nested lists that are not rows, an empty object.
        R"({"stream_id":9,"name":"solo"})",
        R"([1,"x",null,true,[{"stream_id":5}],{"stream_id":6},{},[]])",
        // Year rules, icon fallbacks, backdrops.
        R"j([{"name":"Film (1999)","year":"99","releasedate":"03/07/2001","stream_icon":" ","movie_image":"m",
             "cover":"c","backdrop_path":"  b  "},{"name":"Show (2004)","releaseDate":"n/a","cover_big":"cb",
             "backdrop_path":[null,"",7]}])j",
        // White space between every token.
        " \r\n[ {\t\"stream_id\" :\n 1 , \"name\" : \"x\" } , { } ]\n ",
    };
    for (const ListKind &kind : kListKinds) {
        for (const QByteArray &body : bodies) {
            SCOPED_TRACE(std::string(kind.name) + ": " + body.toStdString());
            EXPECT_EQ(kind.streamed(body), treeForms(body, kind));
        }
    }
}

// One number past the range of a double used to make the whole list fail; now it is read as its
// field's missing value (the text as written where the field takes text) and every item stays.
TEST(XtreamAnswerDecoder, ANumberPastTheRangeOfADoubleCostsOnlyItsField)
{
    // Too large in both signs, too small, just past the largest double (about 1.8e308), a plain
    // integer of 310 digits, and a fraction with 9,998 zeros after the point. The last two are
    // long as text without any exponent.
    const QByteArray wideNumbers[] = {
        "1e400",
        "-1e400",
        "1e-400",
        "1.7976931348623157e309",
        QByteArray(310, '9'),
        "0." + QByteArray(9998, '0') + "1",
    };
    for (const QByteArray &wide : wideNumbers) {
        SCOPED_TRACE(wide.left(40).toStdString());
        // The commas belong to the neighbours, so `before + row + after` is a valid list of three.
        // The neighbours show that the damage does not spread to either side.
        const QByteArray before = R"({"stream_id":1,"series_id":1,"name":"before","rating":"6"},)";
        const QByteArray after = R"(,{"stream_id":3,"series_id":3,"name":"after"})";
        // In number fields, in text fields, in fields no model reads, in a backdrop list.
        QByteArray row = "{";
        for (const char *key : {"stream_id", "series_id", "name", "rating", "num", "added", "tmdb", "last_modified",
                                "is_adult", "rating_5based"})
            row += '"' + QByteArray(key) + "\":" + wide + ',';
        row += R"("category_ids":[)" + wide + R"(],"info":{"k":)" + wide + R"(},"backdrop_path":[)" + wide + R"(,"b"]})";
        const QByteArray body = "[" + before + row + after + "]";
        // The number exactly as it stood in the answer, which is what a text field must hold. It
        // is ASCII, so reading it as Latin-1 changes nothing.
        const QString written = QString::fromLatin1(wide);

        const QList<LiveChannel> channels = XtreamAnswerDecoder::liveStreams(body, "application/json");
        ASSERT_EQ(channels.size(), 3);
        // An id is a text field and keeps the digits, while num and added are number fields and
        // come out empty. The yes/no field reads as false.
        EXPECT_EQ(channels[1].streamId(), written);
        EXPECT_EQ(channels[1].name(), written);
        EXPECT_EQ(channels[1].num(), std::nullopt);
        EXPECT_EQ(channels[1].added(), std::nullopt);
        EXPECT_FALSE(channels[1].isAdult());
        EXPECT_EQ(channels[2].name(), QStringLiteral("after"));

        const QList<Movie> films = XtreamAnswerDecoder::vodStreams(body, "application/json");
        ASSERT_EQ(films.size(), 3);
        EXPECT_EQ(films[1].streamId(), written);
        EXPECT_EQ(films[1].rating(), std::nullopt);
        EXPECT_EQ(films[1].tmdb(), std::nullopt);
        // The item before the wide one still has its rating, read from the text "6".
        EXPECT_EQ(films[0].rating(), 6.0);
        EXPECT_EQ(films[2].streamId(), QStringLiteral("3"));

        const QList<Series> shows = XtreamAnswerDecoder::series(body, "application/json");
        ASSERT_EQ(shows.size(), 3);
        EXPECT_EQ(shows[1].seriesId(), written);
        EXPECT_EQ(shows[1].rating(), std::nullopt);
        EXPECT_EQ(shows[1].lastModified(), std::nullopt);
        EXPECT_EQ(shows[1].backdropPath(), written) << "the first element that reads as text";
        EXPECT_EQ(shows[2].name(), QStringLiteral("after"));

        // Alone as the whole answer it is a bare value: no rows.
        EXPECT_TRUE(XtreamAnswerDecoder::vodStreams(wide, "application/json").isEmpty());
    }
}

// What Qt's reader refuses, the streaming reader refuses too, with the list's own message.
TEST(XtreamAnswerDecoder, UnreadableListsFailWithTheListsOwnMessage)
{
    // The text has 17 characters of two bytes each, so 34 bytes take in the whole list and leave
    // out the terminator.
    const QByteArray utf16 = QByteArray(reinterpret_cast<const char *>(u"[{\"stream_id\":1}]"), 34);
    // Each entry breaks one rule of the grammar, often after a valid first row. The rows already
    // read must then not be returned as a short list: the whole answer fails.
    const QByteArray refused[] = {
        R"([{"stream_id":1,"k":)" + QByteArray(1100, '[') + QByteArray(1100, ']') + "}]", // too deep
        R"([{"stream_id":1},{"name":"x)",                        // cut short inside a text
        R"([{"stream_id":1},{"name":)",                          // cut short after a colon
        R"([{"stream_id":1})",                                   // no closing bracket
        bytes("[{\"stream_id\":1},\0{}]"),                        // NUL between elements
        bytes("[{\"stream_id\":1}]\0"),                           // NUL at the end
        R"([{"name":"\u12G4"}])",                                // not four hex digits
        "[{\"name\":\"\\\xC3\xA9\"}]",                           // an escaped non-ASCII character
        R"([{"stream_id":1,}])",                                 // trailing comma
        R"([{"stream_id":1},])",
        R"([{"num":01}])",                                       // leading zero
        R"([{"num":1e}])",                                       // exponent without digits
        R"([{"num":-}])",
        R"([{"num":+1}])",
        R"([{"k":nul}])",
        R"([{"k":True}])",
        R"([{"stream_id" 1}])",                                  // no colon
        R"([{1:2}])",                                            // a key that is no text
        R"([{"a":1} {"b":2}])",                                  // no comma
        R"([{"stream_id":1}] [])",                               // garbage at the end
        "\v[{\"stream_id\":1}]",                                 // vertical tab is no JSON space
        utf16,                                                   // UTF-16 without a charset
        "1,2",                                                   // two bare values
    };
    for (const ListKind &kind : kListKinds) {
        for (const QByteArray &body : refused) {
            SCOPED_TRACE(std::string(kind.name) + ": " + body.left(60).toStdString());
            // The three lists must refuse the same bodies, each with its own message. The depth
            // case has 1,100 nested brackets in a key that need not be read at all, so skipped
            // values are checked too.
            EXPECT_EQ(decodeFailure([&] { kind.streamed(body); }), kind.failure);
        }
    }
    // Bare values that Qt reads are answers without rows, as before.
    for (const QByteArray &body : {QByteArray("null"), QByteArray(" 42 "), QByteArray("\"text\""), QByteArray("\f\vtrue\v")}) {
        // A vertical tab before a list is refused above, yet around a bare true it is accepted, so
        // the two have to be handled apart.
        for (const ListKind &kind : kListKinds)
            EXPECT_TRUE(kind.streamed(body).isEmpty()) << kind.name << ": " << body.toStdString();
    }
}

TEST(XtreamAnswerDecoder, ReadsTheBodyByItsDeclaredCharset)
{
    // The byte 0xE9 is é in Latin-1. In UTF-8 it would begin a longer sequence, and the quote that
    // follows cannot continue one, so the body is certain not to be valid UTF-8.
    const QByteArray latin1 = QByteArray(R"([{"stream_id":1,"name":"Caf)") + char(0xE9) + R"("}])";
    EXPECT_EQ(XtreamAnswerDecoder::liveStreams(latin1, "application/json; charset=iso-8859-1").at(0).name(),
              QStringLiteral("Café"));
    // Not valid UTF-8 and no charset: read as Latin-1.
    EXPECT_EQ(XtreamAnswerDecoder::liveStreams(latin1, "text/html").at(0).name(), QStringLiteral("Café"));
    const QByteArray utf8 = QStringLiteral(R"([{"stream_id":1,"name":"Ελλάδα"}])").toUtf8();
    // The byte order mark is dropped, not taken as the start of the JSON, and valid UTF-8 is
    // recognised although the type names no charset.
    EXPECT_EQ(XtreamAnswerDecoder::liveStreams("\xEF\xBB\xBF" + utf8, "text/html").at(0).name(), QStringLiteral("Ελλάδα"));
    // The general reader also takes bare values: a blank body gives an empty object when asked for
    // one, null stays null and 42 is a number.
    EXPECT_EQ(XtreamAnswerDecoder::json("  ", {}).toObject(), QJsonObject());
    EXPECT_TRUE(XtreamAnswerDecoder::json("null", {}).isNull());
    EXPECT_EQ(XtreamAnswerDecoder::json("42", {}).toInt(), 42);
}

} // namespace
