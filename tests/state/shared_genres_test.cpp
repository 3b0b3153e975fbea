#include "state/shared_genres.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "state/active_content.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;
using namespace zv::test;

namespace {

const QString kGenresPath = QStringLiteral("/api/genres.php");

// A space or hyphen inside a piece does not split it, so "Science Fiction" stays one word. Pieces
// are trimmed, blank ones dropped, and duplicates found after lower-casing: "Drama|drama, DRAMA"
// gives just "drama".
TEST(GenreWords, SplitAtCommasSlashesAndBarsIntoLowerCaseWordsOnce)
{
    const QList<std::pair<QString, QStringList>> cases{
        {QStringLiteral("Action, Adventure / Sci-Fi|  "), {"action", "adventure", "sci-fi"}},
        {QStringLiteral("Drama|drama, DRAMA"), {"drama"}},
        {QStringLiteral(" Science Fiction "), {"science fiction"}},
        {QStringLiteral(",/|"), {}},
        {QString(), {}},
    };
    for (const auto &[text, words] : cases)
        EXPECT_EQ(genreWords(text), words) << text.toStdString();
}

// Reads the ids in the order they were sent. A body that isn't the expected JSON gives an empty
// list, as each Qt step falls back to an empty value.
QList<qint64> lookupIdsOf(const StandInRequest &request)
{
    QList<qint64> ids;
    for (const QJsonValue &id : QJsonDocument::fromJson(request.body).object().value(QStringLiteral("ids")).toArray())
        ids.append(qint64(id.toDouble()));
    return ids;
}

// Names the even ids of a lookup ("Genre <id>") and none of the odd ones.
StandInReply namesEvenIds(const StandInRequest &request)
{
    QJsonObject genres;
    for (const qint64 id : lookupIdsOf(request))
        if (id % 2 == 0)
            genres.insert(QString::number(id), QStringLiteral("Genre ") + QString::number(id));
    return StandInReply::text(QJsonDocument(QJsonObject{{QStringLiteral("genres"), genres}}).toJson(), "application/json");
}

// The lookup of a scope over preferences of the test's own, asking a stand-in of the maker's
// service.
class SharedGenresLookup : public ::testing::Test
{
protected:
    // The preferences and the service base are set before the scope is built; the scope gets only
    // a raw pointer to the preferences, so they must outlive it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_prefs = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        setMakerServiceBase(m_service.url(QString()));
        m_scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferencesStoreProvider.overrideWithValue(m_prefs.get()),
            sharedGenresClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
        });
    }
    void TearDown() override
    {
        // The scope goes first, while the preferences, clock and server it uses still exist. The
        // spin then lets queued events run before those are destroyed too.
        m_scope.reset();
        setMakerServiceBase(QUrl());
        spin(10);
    }

    std::shared_ptr<SharedGenres> genres() { return runTask(m_scope->read(sharedGenresProvider.future())); }
    QList<StandInRequest> lookups() const { return m_service.requestsTo(kGenresPath); }

    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> m_prefs;
    FakeClock m_clock;
    StandInServer m_service;
    std::unique_ptr<ProviderContainer> m_scope;
};

TEST_F(SharedGenresLookup, IdsBelowOneAskNothing)
{
    m_service.route("POST", kGenresPath, namesEvenIds);
    runTask(genres()->ensure({0, -3}));
    // With no valid id left, not even an empty batch is sent.
    EXPECT_TRUE(lookups().isEmpty());
}

TEST_F(SharedGenresLookup, AsksInBatchesOf200AndNeverAgainForWhatItLearnt)
{
    m_service.route("POST", kGenresPath, namesEvenIds);
    QList<qint64> ids;
    for (qint64 id = 1; id <= 450; ++id)
        ids.append(id);
    const std::shared_ptr<SharedGenres> lookup = genres();
    runTask(lookup->ensure(ids));

    const QList<StandInRequest> sent = lookups();
    // 450 ids make two full batches of 200 and a last one of 50, sent in the order given.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(lookupIdsOf(sent.at(0)), ids.mid(0, 200));
    EXPECT_EQ(lookupIdsOf(sent.at(1)), ids.mid(200, 200));
    EXPECT_EQ(lookupIdsOf(sent.at(2)), ids.mid(400));
    EXPECT_EQ(sent.at(0).headers.value("Content-Type"), "application/json");
    // The raw text is compared, so the order of the fields matters. A QJsonObject sorts its keys
    // and would write "ids" before "method".
    EXPECT_TRUE(sent.at(0).body.startsWith(R"({"method":"lookup","ids":[1,2,)")) << sent.at(0).body.left(40).toStdString();

    EXPECT_EQ(lookup->genreOf(450), QStringLiteral("Genre 450"));
    EXPECT_EQ(lookup->genreOf(449), std::nullopt);
    const QJsonObject stored = QJsonDocument::fromJson(m_prefs->getString(SharedGenres::key).value_or(QString()).toUtf8()).object();
    // Only names are stored: the even ids from 2 to 450 make 225 entries, and the misses are left
    // out.
    EXPECT_EQ(stored.size(), 225);
    EXPECT_EQ(stored.value(QStringLiteral("2")).toString(), QStringLiteral("Genre 2"));

    // Named ids and misses alike are settled for the run.
    runTask(lookup->ensure(ids));
    EXPECT_EQ(lookups().size(), 3);
}

TEST_F(SharedGenresLookup, ABatchTheServiceRefusedIsAskedAgain)
{
    // The 500 leaves 7 and 8 open, so the second call asks for both again. The next reply has an
    // empty array in place of an object, yet it counts as an answer that names nothing. The third
    // call therefore sends no request, and with no name learnt nothing is saved.
    m_service.routeSequence("POST", kGenresPath,
                            {StandInReply::withStatus(500), StandInReply::text(R"({"genres":[]})", "application/json")});
    const std::shared_ptr<SharedGenres> lookup = genres();
    runTask(lookup->ensure({7, 8}));
    runTask(lookup->ensure({7, 8}));
    runTask(lookup->ensure({7, 8}));
    ASSERT_EQ(lookups().size(), 2);
    EXPECT_EQ(lookupIdsOf(lookups().at(1)), (QList<qint64>{7, 8}));
    EXPECT_FALSE(m_prefs->contains(SharedGenres::key));
}

TEST_F(SharedGenresLookup, AnAnswerThatIsNoJsonEndsTheRunWithoutSaving)
{
    int answered = 0;
    m_service.route("POST", kGenresPath, [&answered](const StandInRequest &request) {
        return ++answered == 1 ? namesEvenIds(request) : StandInReply::text("<html>oops</html>", "text/html");
    });
    QList<qint64> ids;
    for (qint64 id = 1; id <= 450; ++id)
        ids.append(id);
    const std::shared_ptr<SharedGenres> lookup = genres();
    runTask(lookup->ensure(ids));
    // The second reply is HTML, so the third batch, ids 401 to 450, is never sent.
    EXPECT_EQ(lookups().size(), 2);
    EXPECT_EQ(lookup->genreOf(2), QStringLiteral("Genre 2"));
    // Names from the first batch can be used at once, but saving doesn't happen batch by batch, so
    // the broken run leaves the preferences untouched.
    EXPECT_FALSE(m_prefs->contains(SharedGenres::key));
}

TEST_F(SharedGenresLookup, StoredEntriesWithoutATextOrAnIntegerKeyAreNotLoaded)
{
    // Written before the lookup is created. Of the four entries only "6" is usable: "5" has an
    // empty text, "x" is no integer and "9" holds a number instead of a text.
    m_prefs->setString(SharedGenres::key, QStringLiteral(R"({"5":"","6":"Comedy","x":"Drama","9":3})"));
    m_service.route("POST", kGenresPath, namesEvenIds);
    const std::shared_ptr<SharedGenres> lookup = genres();
    EXPECT_FALSE(lookup->isLoaded());
    EXPECT_EQ(lookup->genreOf(6), QStringLiteral("Comedy"));
    EXPECT_EQ(lookup->genreOf(5), std::nullopt);
    runTask(lookup->ensure({5, 6, 9}));
    ASSERT_EQ(lookups().size(), 1);
    // 6 is known from the stored entry and is not asked for; the unusable entries for 5 and 9
    // count as unknown.
    EXPECT_EQ(lookupIdsOf(lookups().at(0)), (QList<qint64>{5, 9}));
}

} // namespace
