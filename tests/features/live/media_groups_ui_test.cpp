/*
 * Drives the create, rename, delete and member-removal flows of media groups from dialog answer to
 * stored row, then checks the kind texts and the member list model on their own. A flow test
 * queues answers in the fixture, runs a flow to its end, and compares three traces: the dialogs
 * asked, the rows in the database and the removals published. The fixture and the recording
 * service share their state through shared pointers, so a test can change what is watched after
 * the service has been built. Page lists are polled with waitUntil, since they may follow a
 * database change later than the flow that made it.
 */
#include "features/live/media_groups_ui.h"

#include "data/repositories/media_groups_repository.h"
#include "features/live/media_groups_screens.h"
#include "state/app_scope_fixture.h"
#include "state/live/media_groups_state.h"
#include "state/maker_service.h"
#include "state/parental/adult_filter.h"

#include <QSignalSpy>

#include <deque>
#include <tuple>

using namespace zv;
using namespace zv::test;

namespace {

// One removal published to the other devices, and whether the group's row was still stored
// when the call came.
struct Publication
{
    QString kind;
    QList<Tombstone> entries;
    // Carries meaning only when a group was being watched; otherwise it stays false without any
    // lookup.
    bool groupStillThere = false;
    // Set last, after groupStillThere, so a test that waits for it reads a finished record. It
    // becomes true even when nothing is watched.
    bool looked = false;
};

// The maker's service as the flows reach it: records every removal it is asked to publish and
// looks the watched group up at the moment of the call.
class RecordingService final : public ZelvonetRepository
{
public:
    RecordingService(std::shared_ptr<QList<Publication>> log, std::shared_ptr<QString> watched,
                     std::shared_ptr<std::function<AppDatabase *()>> db)
        : m_log(std::move(log)), m_watched(std::move(watched)), m_db(std::move(db)) {}

    // The arguments are taken by value, so they live in the coroutine frame while the database
    // lookup is suspended.
    QCoro::Task<std::optional<int>> syncRemove(QString kind, QList<Tombstone> entries) override
    {
        m_log->append({kind, entries, false, false});
        // An index is kept instead of a reference, because another call may append during the
        // lookup and move the list's storage. The log must not be cleared while a lookup is
        // pending, or the index would point past its end.
        const qsizetype at = m_log->size() - 1;
        if (!m_watched->isEmpty()) {
            // Asked before the call returns, so a delete that went first would show here.
            auto looking = (*m_db)()->mediaGroupById(*m_watched);
            // May suspend here, so the caller can go on before groupStillThere is written.
            const bool there = (co_await std::move(looking)).has_value();
            (*m_log)[at].groupStillThere = there;
        }
        (*m_log)[at].looked = true;
        co_return int(entries.size());
    }

private:
    std::shared_ptr<QList<Publication>> m_log;
    std::shared_ptr<QString> m_watched;
    std::shared_ptr<std::function<AppDatabase *()>> m_db;
};

// A free coroutine holding its own copy of the answer: the dialog lambdas touch the fixture before
// calling it, and nothing of theirs has to outlive the call.
QCoro::Task<std::optional<QString>> uiTestAnswerName(std::optional<QString> answer)
{
    co_return answer;
}

QCoro::Task<bool> uiTestAnswerYesNo(bool answer)
{
    co_return answer;
}

// The flows over a real database and preferences file, their dialogs answered from a script
// and the maker's service recorded.
class MediaGroupFlows : public AppScopeTest
{
protected:
    // The database accessor is filled in first, as a function that calls db() at each lookup, not
    // when the overrides are put together. It captures the fixture, so lookups must end before the
    // fixture does.
    std::vector<Override> extraOverrides() override
    {
        *m_db = [this] { return &db(); };
        return {
            adultVisibilityProvider.overrideWith([](Ref &) { return AdultVisibility::hidden; }),
            zelvonetRepositoryProvider.overrideWithValue(
                std::shared_ptr<ZelvonetRepository>(std::make_shared<RecordingService>(m_published, m_watched, m_db))),
            mediaGroupDialogsProvider.overrideWithValue(MediaGroupDialogs{
                [this](QObject *, QString title, QString initial) {
                    // Logged as title, bar, initial text, so "Rename|News" means the prompt opened
                    // with News already filled in.
                    m_asked.append(title + u'|' + initial);
                    std::optional<QString> answer;
                    // An exhausted queue answers nullopt, the same as a cancelled prompt. With one
                    // queued name, a second unexpected prompt would therefore change nothing but
                    // still show in m_asked.
                    if (!m_names.empty()) {
                        answer = m_names.front();
                        m_names.pop_front();
                    }
                    return uiTestAnswerName(answer);
                },
                [this](QObject *, QString groupName) {
                    // The confirmations are logged with a prefix of their own, which keeps them
                    // apart from name prompts. Their answer is m_confirm, which is not used up and
                    // holds until a test changes it.
                    m_asked.append(QStringLiteral("delete|") + groupName);
                    return uiTestAnswerYesNo(m_confirm);
                },
                [this](QObject *, QString title, QString groupName) {
                    m_asked.append(QStringLiteral("remove|") + title + u'|' + groupName);
                    return uiTestAnswerYesNo(m_confirm);
                },
            }),
        };
    }

    MediaGroupsRepository &groups() { return *c().read(mediaGroupsRepositoryProvider); }
    // Gives nullopt once the row is gone, so tests dereference it only where the group must exist.
    std::optional<MediaGroup> stored(const QString &id) { return runTask(db().mediaGroupById(id)); }
    void add(const QString &group, const QString &id, const QString &playlist, const QString &title)
    {
        GroupMemberItem item;
        item.groupId = group;
        item.contentId = id;
        item.playlistId = playlist;
        item.title = title;
        runTask(groups().addMember(item));
    }
    // A group stored as it stands, the way a sync from another device may leave it.
    MediaGroup storedGroup(const QString &id, const QString &name, const QString &kind = QStringLiteral("channel"))
    {
        // Written straight to the database, past the repository and the prompts, so a name such as
        // " News " keeps its spaces and the caller picks the id.
        runTask(db().upsertMediaGroup({.id = id, .profileId = QStringLiteral("default"), .contentType = kind,
                                       .name = name, .position = 0, .createdAt = 1}));
        return *stored(id);
    }
    // A row lacking the field yields an empty string, so positions still match the rows. Numbers
    // come out as text, which is why counts are compared with "0" and "1".
    static QStringList rowField(const QVariantList &rows, const char *field)
    {
        QStringList out;
        for (const QVariant &row : rows)
            out.append(row.toMap().value(QString::fromLatin1(field)).toString());
        return out;
    }

    // Consumed from the front, one entry per name prompt; nullopt stands for cancelling.
    std::deque<std::optional<QString>> m_names;
    bool m_confirm = false;
    QStringList m_asked;
    std::shared_ptr<QList<Publication>> m_published = std::make_shared<QList<Publication>>();
    // Id of the group to look up during a publication; empty means no lookup.
    std::shared_ptr<QString> m_watched = std::make_shared<QString>();
    std::shared_ptr<std::function<AppDatabase *()>> m_db = std::make_shared<std::function<AppDatabase *()>>();
};

} // namespace

TEST_F(MediaGroupFlows, TwoGroupsOfOneNameAreBothCreatedAndListedWithTheirCounts)
{
    MediaGroupsManageState page;
    page.attach(c());
    EXPECT_EQ(page.titleKey(), QStringLiteral("live_favourite_groups"));
    ASSERT_TRUE(waitUntil([&] { return page.groups().isEmpty(); }));

    // One answer for each of the four prompts below: two through the page, two straight through
    // the prompt function. The first is stored as "News", so the surrounding spaces are trimmed,
    // and the third is blank once trimmed.
    m_names = {QStringLiteral("  News "), QStringLiteral("News"), QStringLiteral("   "), std::nullopt};
    runTask(page.runCreate());
    runTask(page.runCreate());
    EXPECT_EQ(runTask(promptCreateMediaGroup(nullptr, c(), QStringLiteral("channel"))), std::nullopt) << "blank";
    EXPECT_EQ(runTask(promptCreateMediaGroup(nullptr, c(), QStringLiteral("channel"))), std::nullopt) << "cancelled";
    // Blank and cancelled answers are not asked again: four calls, four prompts, each opened with
    // empty text.
    EXPECT_EQ(m_asked, QStringList(4, QStringLiteral("New group|")));
    EXPECT_FALSE(page.busy());

    ASSERT_TRUE(waitUntil([&] { return page.groups().size() == 2; }));
    const QStringList ids = rowField(page.groups(), "id");
    // Groups are told apart by id, as the name is the same for both.
    EXPECT_NE(ids.at(0), ids.at(1));
    EXPECT_EQ(rowField(page.groups(), "name"), (QStringList{QStringLiteral("News"), QStringLiteral("News")}));
    // Still two rows in the database, so the blank and the cancelled prompt stored nothing.
    EXPECT_EQ(runTask(db().mediaGroupsFor(QStringLiteral("default"), QStringLiteral("channel"))).size(), 2);

    add(ids.at(1), QStringLiteral("7"), QStringLiteral("p"), QStringLiteral("Seven"));
    // The member went to the second id, and the count shows up on that row alone.
    EXPECT_TRUE(waitUntil([&] { return rowField(page.groups(), "count") == QStringList{QStringLiteral("0"), QStringLiteral("1")}; }));
    EXPECT_TRUE(m_published->isEmpty());
}

// Two decisions are tested apart: whether the row changes, and whether the old name is published
// as removed. "News" to "news" changes the row without publishing; "News" to "Sport" does both.
TEST_F(MediaGroupFlows, ARenamePublishesTheOldNameOnlyWhenMoreThanTheLetterCaseChanged)
{
    struct Case
    {
        const char *what;
        QString oldName;
        std::optional<QString> answer;
        // Also the value the flow must return.
        bool renamed;
        QString storedAfter;
        bool published;
    };
    const QList<Case> cases{
        {"other letter case", QStringLiteral("News"), QStringLiteral("news"), true, QStringLiteral("news"), false},
        {"another name", QStringLiteral("News"), QStringLiteral("Sport"), true, QStringLiteral("Sport"), true},
        {"the same name", QStringLiteral("News"), QStringLiteral(" News "), false, QStringLiteral("News"), false},
        {"a blank answer", QStringLiteral("News"), QStringLiteral("  "), false, QStringLiteral("News"), false},
        {"cancelled", QStringLiteral("News"), std::nullopt, false, QStringLiteral("News"), false},
        {"a synced name with spaces", QStringLiteral(" News "), QStringLiteral("NEWS"), true, QStringLiteral("NEWS"), false},
    };
    int n = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // A fresh id per case, g1 to g6, because groups from earlier cases stay in the database.
        const QString id = QStringLiteral("g%1").arg(++n);
        const MediaGroup group = storedGroup(id, test.oldName);
        // The logs are shared by the whole loop, so they are emptied before each case to make the
        // counts below belong to it.
        m_published->clear();
        m_asked.clear();
        m_names = {test.answer};

        EXPECT_EQ(runTask(renameMediaGroup(nullptr, c(), group)), test.renamed);
        // The prompt opens with the stored name unchanged, spaces included.
        EXPECT_EQ(m_asked, QStringList{QStringLiteral("Rename|") + test.oldName});
        EXPECT_EQ(stored(id)->name, test.storedAfter);
        if (!test.published) {
            EXPECT_TRUE(m_published->isEmpty());
            continue;
        }
        // ASSERT leaves the test here, so first() is never called on an empty list.
        ASSERT_EQ(m_published->size(), 1);
        EXPECT_EQ(m_published->first().kind, QStringLiteral("group"));
        // The removal identifies the group by content type and old name, not by its local id.
        EXPECT_EQ(m_published->first().entries,
                  (QList<Tombstone>{{{{QStringLiteral("content_type"), QStringLiteral("channel")},
                                      {QStringLiteral("content_id"), test.oldName}}}}));
    }
}

TEST_F(MediaGroupFlows, DeletingPublishesBeforeTheRowsGoAndCancellingChangesNothing)
{
    const QString films = runTask(groups().createGroup(QStringLiteral("movie"), QStringLiteral("Night")));
    // The member is there to show that deleting a group takes its member rows along.
    add(films, QStringLiteral("5"), QStringLiteral("p"), QStringLiteral("Film"));
    const MediaGroup group = *stored(films);
    *m_watched = films;

    m_confirm = false;
    // A refused confirmation returns false and leaves the group, its member and the publication
    // log as they were.
    EXPECT_FALSE(runTask(deleteMediaGroup(nullptr, c(), group)));
    EXPECT_TRUE(stored(films));
    EXPECT_EQ(runTask(db().groupMembersFor(films)).size(), 1);
    EXPECT_TRUE(m_published->isEmpty());

    m_confirm = true;
    EXPECT_TRUE(runTask(deleteMediaGroup(nullptr, c(), group)));
    EXPECT_EQ(m_asked, (QStringList{QStringLiteral("delete|Night"), QStringLiteral("delete|Night")}));
    EXPECT_FALSE(stored(films));
    EXPECT_TRUE(runTask(db().groupMembersFor(films)).isEmpty());
    // Waits on looked as well as on the size: the record is appended before its lookup ends, so
    // the size alone could let groupStillThere be read too early.
    ASSERT_TRUE(waitUntil([&] { return m_published->size() == 1 && m_published->first().looked; }));
    const Publication sent = m_published->first();
    EXPECT_EQ(sent.kind, QStringLiteral("group"));
    EXPECT_EQ(sent.entries, (QList<Tombstone>{{{{QStringLiteral("content_type"), QStringLiteral("movie")},
                                                {QStringLiteral("content_id"), QStringLiteral("Night")}}}}));
    EXPECT_TRUE(sent.groupStillThere) << "the removal goes out before the local delete";
}

TEST_F(MediaGroupFlows, TheManagementPageIgnoresASecondRequestWhileOneRuns)
{
    const MediaGroup group = storedGroup(QStringLiteral("g1"), QStringLiteral("News"));
    MediaGroupsManageState page;
    page.attach(c());
    ASSERT_TRUE(waitUntil([&] { return page.groups().size() == 1; }));

    m_names = {QStringLiteral("Sport")};
    // Set to agree, so that if the delete below did get through, it would really remove the group
    // and the test would notice.
    m_confirm = true;
    // Started but not awaited; the task is kept so that it can be run to its end after the
    // competing request.
    auto renaming = page.runRename(group.id);
    // The scripted prompt answers at once, so the rename is already past it and now waits on
    // the database: a delete asked meanwhile must not start.
    EXPECT_TRUE(page.busy());
    runTask(page.runRemove(group.id));
    runTask(std::move(renaming));
    EXPECT_FALSE(page.busy());
    // No "delete|News" entry: the second request ended before reaching its dialog.
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Rename|News")});
    EXPECT_EQ(stored(group.id)->name, QStringLiteral("Sport"));

    // The same request now goes through, which shows that it was the running rename that held it
    // back.
    runTask(page.runRemove(group.id));
    EXPECT_FALSE(stored(group.id));
}

TEST_F(MediaGroupFlows, TheMembersPageTitlesFilmsByTheirDisplayFormAndChannelsAsTheyStand)
{
    const QString films = runTask(groups().createGroup(QStringLiteral("movie"), QStringLiteral("Films")));
    add(films, QStringLiteral("m1"), QStringLiteral("p"), QStringLiteral("NF: Wednesday"));
    const QString channels = runTask(groups().createGroup(QStringLiteral("channel"), QStringLiteral("Channels")));
    add(channels, QStringLiteral("c1"), QStringLiteral("p"), QStringLiteral("NF: Wednesday"));

    // Both groups hold the same raw title, so the kind alone accounts for the different result.
    // The literals decay to const char*, giving both tuples the one type a braced list needs.
    for (const auto &[group, kind, title] : {std::tuple{films, "movie", "Netflix - Wednesday"},
                                             std::tuple{channels, "channel", "NF: Wednesday"}}) {
        SCOPED_TRACE(kind);
        GroupMembersState page;
        page.setGroupId(group);
        page.setKind(QString::fromLatin1(kind));
        // Already loading before attach, so the wait below cannot be satisfied by a page that has
        // not loaded yet.
        EXPECT_TRUE(page.loading());
        page.attach(c());
        ASSERT_TRUE(waitUntil([&] { return !page.loading() && page.members().size() == 1; }));
        const QVariantMap row = page.members().first().toMap();
        EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QString::fromLatin1(title));
        // The name keeps the stored title even where the shown title is rewritten.
        EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("NF: Wednesday"));
        // Playlist and item id joined by a bar, for example "p|m1".
        EXPECT_EQ(row.value(QStringLiteral("key")).toString(), QStringLiteral("p|") + row.value(QStringLiteral("id")).toString());
    }
}

TEST_F(MediaGroupFlows, AMemberWithoutAPlaylistCannotBeRemovedButOneWithAPlaylistCan)
{
    const QString group = runTask(groups().createGroup(QStringLiteral("channel"), QStringLiteral("Mixed")));
    add(group, QStringLiteral("1"), QString(), QStringLiteral("Loose"));
    add(group, QStringLiteral("2"), QStringLiteral("p"), QStringLiteral("Kept"));
    GroupMembersState page;
    page.setGroupId(group);
    page.setGroupName(QStringLiteral("Mixed"));
    page.attach(c());
    ASSERT_TRUE(waitUntil([&] { return page.members().size() == 2; }));
    const QStringList titles = rowField(page.members(), "title");
    // Rows are found by title, so the test does not rely on their order; a missing title would
    // give -1 and stop at the checks below.
    const int loose = int(titles.indexOf(QStringLiteral("Loose")));
    const int kept = int(titles.indexOf(QStringLiteral("Kept")));
    ASSERT_GE(loose, 0);
    ASSERT_GE(kept, 0);

    // With the answer set to agree, a member that stays can't be explained by a refused dialog.
    m_confirm = true;
    runTask(page.runRemove(loose));
    EXPECT_TRUE(m_asked.isEmpty()) << "nothing is asked";
    EXPECT_EQ(runTask(db().groupMembersFor(group)).size(), 2);

    m_confirm = false;
    runTask(page.runRemove(kept));
    EXPECT_EQ(runTask(db().groupMembersFor(group)).size(), 2);
    m_confirm = true;
    // The row number found earlier still holds, because neither of the attempts before removed
    // anything.
    runTask(page.runRemove(kept));
    EXPECT_EQ(m_asked, (QStringList{QStringLiteral("remove|Kept|Mixed"), QStringLiteral("remove|Kept|Mixed")}));
    EXPECT_TRUE(waitUntil([&] { return rowField(page.members(), "title") == QStringList{QStringLiteral("Loose")}; }));
}

TEST(MediaGroupTexts, EachKindHasItsKeysAndAnyOtherReadsAsChannels)
{
    const MediaGroupKindTexts movie = mediaGroupKindTexts(QStringLiteral("movie"));
    EXPECT_EQ(movie.title + u'/' + movie.how + u'/' + movie.create, QStringLiteral("movie_groups/movie_groups_how/new_movie_group"));
    const MediaGroupKindTexts series = mediaGroupKindTexts(QStringLiteral("series"));
    EXPECT_EQ(series.title + u'/' + series.how + u'/' + series.create,
              QStringLiteral("series_groups/series_groups_how/new_series_group"));
    // An unknown kind and an empty one must get the same keys as "channel".
    for (const char *kind : {"channel", "radio", ""}) {
        const MediaGroupKindTexts other = mediaGroupKindTexts(QString::fromLatin1(kind));
        EXPECT_EQ(other.title + u'/' + other.how + u'/' + other.create,
                  QStringLiteral("live_favourite_groups/live_favourite_groups_how/new_live_group"))
            << kind;
    }
}

TEST(GroupMemberRowsModel, ALeavingMemberTakesOnlyItsOwnRow)
{
    using Row = GroupMemberRows::Row;
    const Row a{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("p"), QStringLiteral("A")};
    const Row b{QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("p"), QStringLiteral("B")};
    // Same item id on another playlist: a different member.
    const Row bElsewhere{QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("q"), QStringLiteral("B")};
    const Row c{QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("p"), QStringLiteral("C")};
    // Same id and playlist with a new title, so the model should see a changed row, not one member
    // leaving and another arriving.
    Row cRenamed = c;
    cRenamed.title = QStringLiteral("C2");

    GroupMemberRows model;
    // Filled before the spies exist, so the signals of this first assignment are not counted.
    model.assign({a, b, bElsewhere, c});
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.assign({a, bElsewhere, cRenamed});
    ASSERT_EQ(removed.size(), 1);
    // Argument 1 of rowsRemoved is the first removed row. Row 1 is b; its namesake on playlist q
    // at row 2 must stay.
    EXPECT_EQ(removed.first().at(1).toInt(), 1);
    ASSERT_EQ(changed.size(), 1);
    // Row 2, not 3: the change is reported at the position after b has gone.
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(model.data(model.index(2), GroupMemberRows::TitleRole).toString(), QStringLiteral("C2"));
    EXPECT_EQ(model.data(model.index(1), GroupMemberRows::KeyRole).toString(), QStringLiteral("q|2"));

    // b returns at the front, not at its old place; the other three keep their relative order, so
    // a single insertion is enough.
    model.assign({b, a, bElsewhere, cRenamed});
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    // Covers both assignments since the spies were set up: leaving, changing and joining are done
    // without a reset.
    EXPECT_EQ(reset.size(), 0);

    // The same four members, with the last moved to the front; a changed order is answered with
    // one reset.
    model.assign({cRenamed, b, a, bElsewhere});
    EXPECT_EQ(reset.size(), 1) << "a new order";
    EXPECT_EQ(model.rows(), (QList<Row>{cRenamed, b, a, bElsewhere}));
}
