#include "state/search/search_index_fixture.h"

#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/models/cache_json_writer.h"
#include "data/sources/xtream_answer_decoder.h"
#include "data/sources/xtream_errors.h"
#include "state/hidden_content_sets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>

namespace zv::test {
namespace {

// Free space is answered in bytes, so the tests multiply by this to speak in the units of the log.
constexpr qint64 kMiB = 1'048'576;

// The panel's own governor would pause the walk after its walker allowance; this repository
// pauses after a set number of film categories, so the point is exact.
class PausingRepository final : public ContentRepository
{
public:
    PausingRepository(std::shared_ptr<XtreamApi> api, AppDatabase &db, QString scope, XtreamPanel &panel, int afterCategories)
        : ContentRepository(std::move(api), db, std::move(scope)), m_panel(panel), m_after(afterCategories)
    {
    }
    // Counts the film requests the panel has seen that carry a category id; the whole-list request
    // has none and does not count. With a limit of 12, the pause is reported once twelve
    // categories have been asked for. Below the limit the normal check still applies.
    std::optional<ProviderPausedException> backgroundPause() const override
    {
        int categories = 0;
        for (const StandInRequest &request : m_panel.requests(QStringLiteral("get_vod_streams")))
            for (const auto &[name, value] : request.query)
                categories += name == QStringLiteral("category_id") ? 1 : 0;
        if (categories >= m_after)
            return ProviderPausedException::of(GuardBlock::walkBudgetSpent);
        return ContentRepository::backgroundPause();
    }

private:
    // Held by reference and read at each pause check, so the panel must outlive the repository.
    XtreamPanel &m_panel;
    int m_after;
};

QStringList jsonTexts(const std::optional<QString> &payload)
{
    // A missing entry and an empty JSON array both give an empty list; tests that care about the
    // difference compare the raw entry.
    QStringList out;
    if (payload)
        for (const QJsonValue &v : QJsonDocument::fromJson(payload->toUtf8()).array())
            out.append(v.toString());
    return out;
}

class SearchIndexBuildTest : public SearchIndexTest
{
protected:
    void SetUp() override
    {
        SearchIndexTest::SetUp();
        addPanel();
        waitForPlaylists(1);
    }

    qint64 rowsOfKind(int kind)
    {
        // Reads the table directly, past the search code. COUNT gives one row even for an empty
        // table, so the result can be dereferenced unchecked.
        return runTask(database()->call<qint64>([kind](SqlConnection &c) {
            return c.queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM search_index WHERE playlist_id = 'p' AND kind = ?"), {kind})
                ->integer(QStringLiteral("n"));
        }));
    }
};

TEST_F(SearchIndexBuildTest, WholeLiveListIsInsertedInTransactionsOfTwoThousandAndStamped)
{
    XtreamCatalogue catalogue;
    // More than two batches of 2,000, so the split shows two full ones and a remainder.
    catalogue.liveChannels = 4'500;
    m_panel.setCatalogue(catalogue);

    // The trace may be called from the thread that runs the SQL, so the list is locked both when
    // it is filled and when it is read.
    QMutex lock;
    QStringList statements;
    database()->setStatementTrace([&](const QString &sql) {
        QMutexLocker held(&lock);
        statements.append(sql);
    });
    int roomChecks = 0;
    m_buildClock.setStep(std::chrono::seconds(4)); // every storage check comes due
    runTask(buildSearchIndex(database(), freshRepo(), QStringLiteral("p"), {}, buildEnv([&]() -> QCoro::Task<qint64> {
                                 ++roomChecks;
                                 // Ample room, so the storage check is counted here but never
                                 // stops the build.
                                 co_return 10'000 * kMiB;
                             })));
    // The trace refers to local variables and has to be removed before they go; it also keeps
    // later queries out of the list.
    database()->setStatementTrace({});

    QList<int> transactions;
    // Minus one means outside a transaction; from zero up it counts the index inserts since BEGIN.
    int inTransaction = -1;
    {
        QMutexLocker held(&lock);
        for (const QString &sql : statements) {
            if (sql == QStringLiteral("BEGIN"))
                inTransaction = 0;
            else if (sql == QStringLiteral("COMMIT") && inTransaction >= 0) {
                // Transactions without an index insert, such as cache writes, are not batches and
                // are left out.
                if (inTransaction > 0)
                    transactions.append(inTransaction);
                inTransaction = -1;
            } else if (inTransaction >= 0 && sql.startsWith(QStringLiteral("INSERT OR REPLACE INTO search_index")))
                ++inTransaction;
        }
    }
    // Live 2,000 + 2,000 + 500, then the films and the series in one batch each.
    EXPECT_EQ(transactions, (QList<int>{2'000, 2'000, 500, catalogue.movies, catalogue.series}));
    EXPECT_EQ(roomChecks, 2);
    EXPECT_EQ(rowsOfKind(0), 4'500);
    EXPECT_TRUE(cached(SearchIndexKeys::built(QStringLiteral("p"))).has_value());
    EXPECT_EQ(cached(SearchIndexKeys::ver(QStringLiteral("p"))), QStringLiteral("2"));
    // "1" marks a build that reached the end of each kind. The empty list below it says that no
    // channel category was left out.
    EXPECT_EQ(cached(SearchIndexKeys::full(QStringLiteral("p"))), QStringLiteral("1"));
    EXPECT_EQ(cached(SearchIndexKeys::leftOut(0, QStringLiteral("p"))), QStringLiteral("[]"));
    EXPECT_TRUE(runTask(searchIndexReady(database(), QStringLiteral("p"))));
    EXPECT_TRUE(runTask(searchIndexCompleteEver(database(), QStringLiteral("p"))));

    // Rows hold the lower-cased name and the cache form the readers rebuild items from.
    const std::optional<QString> summary =
        runTask(database()->searchIndexSummary(QStringLiteral("p"), 1, XtreamCatalogue::movieId(0)));
    ASSERT_TRUE(summary);
    // Round trip: the stored summary has to give back a film with its original name, not the
    // lower-cased one.
    EXPECT_EQ(Movie::fromStream(QJsonDocument::fromJson(summary->toUtf8()).object()).name(), XtreamCatalogue::movieName(0));
}

TEST_F(SearchIndexBuildTest, RowRulesSkipItemsWithoutIdOrNameAndLowerCaseNames)
{
    const auto channel = [](const char *id, const char *name) {
        return LiveChannel::fromJson(QJsonObject{{QStringLiteral("stream_id"), QString::fromUtf8(id)},
                                                 {QStringLiteral("name"), QString::fromUtf8(name)}});
    };
    // Makes rows from a list directly, without panel or database. The second channel has a name
    // but an empty id, so it gives no row.
    const QList<SearchIndexRow> rows =
        searchIndexRowsOf(QStringLiteral("p"), QList<LiveChannel>{channel("1", "BBC One HD"), channel("", "No Id")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemId, QStringLiteral("1"));
    EXPECT_EQ(rows[0].nameLower, QStringLiteral("bbc one hd"));
    EXPECT_EQ(rows[0].kind, 0);
}

TEST_F(SearchIndexBuildTest, PausedWalkSavesItsCategoriesAndTheNextBuildCarriesOn)
{
    XtreamCatalogue catalogue;
    catalogue.vodCategories = 20;
    // 40 films over 20 categories makes two in each, so row counts tell how many categories were
    // walked.
    catalogue.movies = 40;
    m_panel.setCatalogue(catalogue);
    // An empty whole list is not taken as "no films"; it sends the build to the category walk,
    // which is what can be paused.
    m_panel.setAnswer(QStringLiteral("get_vod_streams"), QString(), "[]");

    const std::optional<Playlist> row = runTask(db().playlistById(QStringLiteral("p")));
    const std::shared_ptr<XtreamApi> api = runTask(c().read(playlistRepositoryProvider)->buildXtreamApi(*row));
    auto pausing = std::make_shared<PausingRepository>(api, db(), QStringLiteral("p"), m_panel, 12);
    bool paused = false;
    try {
        runTask(buildSearchIndex(database(), pausing, QStringLiteral("p"), {}, buildEnv()), std::chrono::seconds(150));
    } catch (const ProviderPausedException &) {
        paused = true;
    }
    EXPECT_TRUE(paused);
    QStringList first12;
    for (int i = 0; i < 12; ++i)
        first12.append(XtreamCatalogue::vodCategoryId(i));
    // The finished categories are kept in the order they were walked; the next build skips them.
    EXPECT_EQ(jsonTexts(cached(SearchIndexKeys::done(QStringLiteral("p"), 1))), first12);
    // None of the three stamps may be written by a paused build, or the next one would take the
    // index for finished.
    EXPECT_FALSE(cached(SearchIndexKeys::built(QStringLiteral("p"))));
    EXPECT_FALSE(cached(SearchIndexKeys::ver(QStringLiteral("p"))));
    EXPECT_FALSE(cached(SearchIndexKeys::full(QStringLiteral("p"))));
    // Twelve categories with two films each.
    EXPECT_EQ(rowsOfKind(1), 24);
    EXPECT_EQ(runTask(catalogueIndexState(database(), QStringLiteral("p"))), CatalogueIndexState::building);
    // The repository shares the API object, so it is let go before the API is disposed.
    pausing.reset();
    api->dispose();

    // With the whole film list still empty, the next build walks on from the 13th category.
    m_panel.clearRequests();
    runTask(buildSearchIndex(database(), freshRepo(), QStringLiteral("p"), {}, buildEnv()), std::chrono::seconds(150));
    QStringList asked = categoriesAsked(QStringLiteral("get_vod_streams"));
    // Drops entries without a category, which come from the whole-list request, so only the walk
    // is left.
    asked.removeAll(QString());
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first(), XtreamCatalogue::vodCategoryId(12));
    // 20 categories less the 12 already done. Their 24 rows stay, and the 16 new ones make 40.
    EXPECT_EQ(asked.size(), 8);
    EXPECT_EQ(rowsOfKind(1), 40);
    EXPECT_EQ(cached(SearchIndexKeys::full(QStringLiteral("p"))), QStringLiteral("1"));
}

TEST_F(SearchIndexBuildTest, HiddenFilmCategoryIsLeftOutUntilShownAgain)
{
    XtreamCatalogue catalogue;
    catalogue.vodCategories = 4;
    catalogue.movies = 40;
    m_panel.setCatalogue(catalogue);
    m_panel.setAnswer(QStringLiteral("get_vod_streams"), QString(), "[]");
    const QString hiddenId = XtreamCatalogue::vodCategoryId(2);
    const QString key = QStringLiteral("hidden_vod_categories::p");
    // The preference and the revision bump belong together: the bump is what makes the changed set
    // take effect.
    m_prefs->setStringList(key, {hiddenId});
    bumpHiddenRevision();

    const HiddenFolders hidden = runTask(hiddenFoldersOf(ref(), QStringLiteral("p")));
    EXPECT_EQ(hidden.movie, QSet<QString>{hiddenId});
    runTask(buildSearchIndex(database(), freshRepo(), QStringLiteral("p"), hidden, buildEnv()));
    EXPECT_FALSE(categoriesAsked(QStringLiteral("get_vod_streams")).contains(hiddenId));
    // The build remembers which categories it skipped; reopenIfShown compares this list with what
    // is hidden now.
    EXPECT_EQ(jsonTexts(cached(SearchIndexKeys::leftOut(1, QStringLiteral("p")))), QStringList{hiddenId});
    // Still hidden, so there is nothing to fetch and the index stays closed.
    EXPECT_FALSE(runTask(reopenIfShown(ref(), database(), QStringLiteral("p"))));
    // Written by hand to stand for an earlier on-demand build, so that the check after reopening
    // can see this mark being reset.
    runTask(db().putCache(SearchIndexKeys::ensured(QStringLiteral("p")), QStringLiteral("1")));

    // Shown again: the index reopens and the on-demand build asks for that category alone.
    m_prefs->setStringList(key, {});
    bumpHiddenRevision();
    EXPECT_TRUE(runTask(reopenIfShown(ref(), database(), QStringLiteral("p"))));
    // Reopening overwrites the entries instead of deleting them: a missing entry would be an empty
    // optional and would not compare equal.
    EXPECT_EQ(cached(SearchIndexKeys::ver(QStringLiteral("p"))), QString());
    EXPECT_EQ(cached(SearchIndexKeys::full(QStringLiteral("p"))), QStringLiteral("0"));
    EXPECT_EQ(cached(SearchIndexKeys::ensured(QStringLiteral("p"))), QString());
    EXPECT_FALSE(runTask(searchIndexReady(database(), QStringLiteral("p"))));

    m_panel.clearRequests();
    ensureSearchIndexFor(ref(), QStringLiteral("p"));
    // The call above only starts the work, which then waits on the fake clock. The sleep has to be
    // pending before the advance, or the 8 s would pass without ending it.
    ASSERT_TRUE(waitUntil([&] { return m_fake.pendingSleeps() > 0; }));
    m_fake.advance(std::chrono::seconds(8));
    ASSERT_TRUE(waitUntil([&] { return cached(SearchIndexKeys::ver(QStringLiteral("p"))) == QStringLiteral("2"); }));
    QStringList asked = categoriesAsked(QStringLiteral("get_vod_streams"));
    asked.removeAll(QString());
    // The other three categories are already indexed, so asking for them again would show that the
    // saved progress was lost.
    EXPECT_EQ(asked, QStringList{hiddenId});
    EXPECT_EQ(cached(SearchIndexKeys::full(QStringLiteral("p"))), QStringLiteral("1"));
    EXPECT_EQ(cached(SearchIndexKeys::leftOut(1, QStringLiteral("p"))), QStringLiteral("[]"));
}

TEST_F(SearchIndexBuildTest, LowStorageAbandonsTheBuildKeepingItsRows)
{
    XtreamCatalogue catalogue;
    catalogue.liveChannels = 4'500;
    m_panel.setCatalogue(catalogue);
    m_buildClock.setStep(std::chrono::seconds(4));
    int asked = 0;
    runTask(buildSearchIndex(database(), freshRepo(), QStringLiteral("p"), {}, buildEnv([&]() -> QCoro::Task<qint64> {
                                 // The first answer, -1, does not stop the build; the second, 800
                                 // MB, is under the 900 MB floor and does. By then one batch of
                                 // 2,000 channels is stored, and it stays.
                                 co_return ++asked == 1 ? -1 : 800 * kMiB;
                             })));
    EXPECT_EQ(rowsOfKind(0), 2'000);
    EXPECT_EQ(rowsOfKind(1), 0);
    EXPECT_EQ(cached(SearchIndexKeys::full(QStringLiteral("p"))), QStringLiteral("0"));
    // The version is stamped although the build gave up, with "0" for completeness: what is there
    // can be searched, but it does not count as a full index.
    EXPECT_EQ(cached(SearchIndexKeys::ver(QStringLiteral("p"))), QStringLiteral("2"));
    EXPECT_TRUE(runTask(searchIndexReady(database(), QStringLiteral("p"))));
    EXPECT_FALSE(runTask(searchIndexCompleteEver(database(), QStringLiteral("p"))));
    EXPECT_EQ(logCount(QStringLiteral("ABANDONING build — free fell to 800 MB, under the 900 MB floor")), 1);
}

TEST_F(SearchIndexBuildTest, TitlesGoneFromTheWholeListLeaveTheIndex)
{
    XtreamCatalogue catalogue;
    m_panel.setCatalogue(catalogue);
    runTask(buildSearchIndex(database(), freshRepo(), QStringLiteral("p"), {}, buildEnv()), std::chrono::seconds(150));
    ASSERT_EQ(rowsOfKind(1), catalogue.movies);

    catalogue.movies -= 1;
    m_panel.setCatalogue(catalogue);
    // The stored lists and stamps live in the cache. Clearing it makes the second build ask the
    // panel again instead of working from the old list.
    runTask(db().clearCache());
    runTask(buildSearchIndex(database(), freshRepo(), QStringLiteral("p"), {}, buildEnv()), std::chrono::seconds(150));
    EXPECT_EQ(rowsOfKind(1), catalogue.movies);
    // Item numbers start at zero, so after the decrement this is the number of the film that was
    // removed.
    EXPECT_FALSE(runTask(database()->searchIndexSummary(QStringLiteral("p"), 1, XtreamCatalogue::movieId(catalogue.movies))));
    // The prune is limited to its own kind and leaves the channels alone.
    EXPECT_EQ(rowsOfKind(0), catalogue.liveChannels);
}

TEST_F(SearchIndexBuildTest, FailedBuildLogsNoPanelPassword)
{
    XtreamPanelAccount account = m_panel.account();
    account.password = QStringLiteral("Sekr3t-Pa55");
    m_panel.setAccount(account);
    // The stored credentials must match the panel's changed account, so that the requests of the
    // build really carry this password.
    runTask(m_secure->write(playlistSecretKey(QStringLiteral("p")), XtreamCreds{account.username, account.password, {}, {}}.toJson()));
    // Both the whole channel list and the categories for the walk fail, which leaves the build no
    // other way to the channels.
    for (const char *action : {"get_live_streams", "get_live_categories"})
        m_panel.setFault(QString::fromLatin1(action), PanelFault::htmlError(502));

    // Whether the provider's breaker opens on the way (a pause) or the failure comes through,
    // the build ends unstamped.
    const bool usable = runTask(maybeBuild(database(), freshRepo(), QStringLiteral("p"), {}, {}, {}, buildEnv()));
    EXPECT_FALSE(usable);
    // Exactly one of the two closing lines is written, whichever way the build ends.
    EXPECT_EQ(logCount(QStringLiteral("SEARCHINDEX p FAILED after")) + logCount(QStringLiteral("SEARCHINDEX p PAUSED after")), 1);
    EXPECT_EQ(logCount(QStringLiteral("whole-list failed")), 1);
    for (const QString &line : m_log)
        EXPECT_FALSE(line.contains(account.password)) << line.toStdString();
    EXPECT_FALSE(cached(SearchIndexKeys::built(QStringLiteral("p"))));
}

TEST_F(SearchIndexBuildTest, SecondBuildOfOnePlaylistAnswersAtOnce)
{
    // A QCoro task runs at once up to its first suspension, so the build is already marked as
    // running when the next line asks.
    auto first = maybeBuild(database(), freshRepo(), QStringLiteral("p"), {}, {}, {}, buildEnv());
    EXPECT_TRUE(searchIndexBuilding(QStringLiteral("p")));
    // Answers true while the first build is still under way, and starts no second one.
    EXPECT_TRUE(runTask(maybeBuild(database(), freshRepo(), QStringLiteral("p"), {}, {}, {}, buildEnv())));
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_FALSE(searchIndexBuilding(QStringLiteral("p")));
    // A single line shows that a single build ran.
    EXPECT_EQ(logCount(QStringLiteral("building — search is on the live-scan fallback")), 1);
}

// The rows of one kind as stored, by item id: the lower-cased name and the summary.
using StoredRows = QMap<QString, std::pair<QString, QString>>;

StoredRows storedRows(AppDatabase &db, int kind)
{
    return runTask(db.call<StoredRows>([kind](SqlConnection &c) {
        StoredRows out;
        // Read by item id into a sorted map, so comparisons do not depend on the order in which
        // rows were written. The callback returns true to go on to the next row.
        c.forEachRow(QStringLiteral("SELECT item_id, name_lower, summary_json FROM search_index WHERE playlist_id = 'p' AND kind = ?"),
                     {kind}, [&](const SqlRow &row) {
                         out.insert(row.text(QStringLiteral("item_id")),
                                    {row.text(QStringLiteral("name_lower")), row.text(QStringLiteral("summary_json"))});
                         return true;
                     });
        return out;
    }));
}

StoredRows rowsByItem(const QList<SearchIndexRow> &rows)
{
    // The same shape as storedRows, so expected and stored rows can be compared as whole maps.
    StoredRows out;
    for (const SearchIndexRow &row : rows)
        out.insert(row.itemId, {row.nameLower, row.summaryJson});
    return out;
}

// A list's stored copy as the repository writes it for a decoded list: one JSON array of the
// elements' cache forms.
template<typename T>
QString storedCopyOf(const QList<T> &items, void (*write)(const T &, CacheJsonWriter &))
{
    QByteArray text("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            text.append(',');
        // Each element gets its own writer on the shared buffer; the brackets and the commas
        // between elements are added here, so an empty list gives just the two brackets.
        CacheJsonWriter writer(text);
        write(items.at(i), writer);
    }
    text.append(']');
    return QString::fromUtf8(text);
}

TEST_F(SearchIndexBuildTest, WholeListsReadInManyBatchesGiveTheRowsAndStoredCopiesOfTheDecodedList)
{
    XtreamCatalogue catalogue;
    // Each of the three sizes is above the batch of 2,000, so no kind can pass by being written in
    // one go; the films, for example, need three full batches and one of 100.
    catalogue.liveChannels = 4'500;
    catalogue.movies = 6'100;
    catalogue.series = 2'300;
    m_panel.setCatalogue(catalogue);
    runTask(buildSearchIndex(database(), freshRepo(), QStringLiteral("p"), {}, buildEnv()), std::chrono::seconds(150));

    const QByteArray json = "application/json";
    // The expected side decodes the panel's same answers in one piece, apart from the build, and
    // passes them through the same row and cache functions.
    const QList<LiveChannel> channels = XtreamAnswerDecoder::liveStreams(catalogue.answer(QStringLiteral("get_live_streams")), json);
    const QList<Movie> films = XtreamAnswerDecoder::vodStreams(catalogue.answer(QStringLiteral("get_vod_streams")), json);
    const QList<Series> shows = XtreamAnswerDecoder::series(catalogue.answer(QStringLiteral("get_series")), json);
    const struct
    {
        int kind;
        StoredRows expected;
        QString storedKey;
        std::optional<QString> storedCopy;
    } cases[] = {
        {0, rowsByItem(searchIndexRowsOf(QStringLiteral("p"), channels)), QStringLiteral("p::v4::live_streams:all"),
         storedCopyOf<LiveChannel>(channels, &ContentRepository::liveToCache)},
        {1, rowsByItem(searchIndexRowsOf(QStringLiteral("p"), films)), QStringLiteral("p::v4::vod_streams:all:0"),
         storedCopyOf<Movie>(films, &ContentRepository::movieStreamToCache)},
        {2, rowsByItem(searchIndexRowsOf(QStringLiteral("p"), shows)), QStringLiteral("p::v4::series:all"),
         storedCopyOf<Series>(shows, &ContentRepository::seriesSummaryToCache)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Guards the set-up: with short lists the comparison would pass without a second batch.
        ASSERT_GT(c.expected.size(), 2'000);
        const StoredRows stored = storedRows(*database(), c.kind);
        ASSERT_EQ(stored.size(), c.expected.size());
        // Compared inside EXPECT_TRUE, so a mismatch does not print thousands of rows.
        EXPECT_TRUE(stored == c.expected);
        // The stored copy has to match to the character, since later readers take the list from
        // there.
        EXPECT_EQ(cached(c.storedKey), c.storedCopy);
    }
    EXPECT_EQ(logCount(QStringLiteral("kind=1 whole-list pass: 6100 items in one request")), 1);
    // With whole lists that can be read, no category may be asked for.
    EXPECT_EQ(logCount(QStringLiteral("category walk")), 0);
}

// What a broken whole list leaves: none of its rows (it is checked to its end before the first
// one is made), no prune of the rows already there, and the category walk in its place.
TEST_F(SearchIndexBuildTest, BrokenWholeFilmListWritesNoneOfItsRowsAndTheWalkIndexesTheFilms)
{
    // 2,500 well-formed films, more than one batch. A build that wrote while it read would have
    // stored the first 2,000 before it met the break.
    QByteArray films = "[";
    for (int i = 0; i < 2'500; ++i)
        films += (i ? "," : "") + QByteArrayLiteral("{\"stream_id\":") + QByteArray::number(900'000 + i) + ",\"name\":\"Broken " +
            QByteArray::number(i) + "\"}";
    // Adds a million empty arrays, so this list is valid JSON to its end but has more entries than
    // the decoder accepts; the other case stops inside an object.
    QByteArray pastTheBounds = films;
    for (int i = 0; i < 1'000'000; ++i)
        pastTheBounds += ",[]";
    const struct
    {
        const char *name;
        QByteArray body;
        const char *failure;
    } cases[] = {
        {"cut off mid-list", films + ",{\"stream_id\":", "Invalid VOD list payload"},
        {"past the bounds", pastTheBounds + "]", "Too many entries"},
    };
    XtreamCatalogue catalogue;
    catalogue.movies = 30;
    m_panel.setCatalogue(catalogue);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one database, so rows, cache and log are emptied to make the counts
        // below belong to the current case.
        runTask(database()->searchIndexClear(QStringLiteral("p")));
        runTask(db().clearCache());
        m_log.clear();
        // A row that no panel answer contains. A prune after the broken list would delete it.
        SearchIndexRow kept;
        kept.playlistId = QStringLiteral("p");
        kept.kind = 1;
        kept.itemId = QStringLiteral("earlier-1");
        kept.nameLower = QStringLiteral("an earlier film");
        kept.summaryJson = QStringLiteral("{}");
        runTask(database()->searchIndexInsert({kept}));
        // Replaces only the answer without a category; requests by category still get the 30 films
        // of the catalogue.
        m_panel.setAnswer(QStringLiteral("get_vod_streams"), QString(), c.body);

        runTask(buildSearchIndex(database(), freshRepo(), QStringLiteral("p"), {}, buildEnv()), std::chrono::seconds(150));
        EXPECT_EQ(logCount(QStringLiteral("kind=1 whole-list failed: XtreamException(parse): ") + QString::fromLatin1(c.failure)), 1);
        EXPECT_EQ(logCount(QStringLiteral("kind=1 category walk: ")), 1);
        EXPECT_FALSE(runTask(database()->searchIndexSummary(QStringLiteral("p"), 1, QStringLiteral("900000"))));
        // The 30 films from the walk and the earlier row, with none of the 2,500.
        EXPECT_EQ(rowsOfKind(1), catalogue.movies + 1);
        EXPECT_TRUE(runTask(database()->searchIndexSummary(QStringLiteral("p"), 1, QStringLiteral("earlier-1"))));
        // The walk covers the films by itself, so the index counts as complete in spite of the
        // broken list.
        EXPECT_EQ(cached(SearchIndexKeys::full(QStringLiteral("p"))), QStringLiteral("1"));
    }
}

} // namespace
} // namespace zv::test
