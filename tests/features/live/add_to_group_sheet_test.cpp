/*
 * Tests the sheet that puts a media item into groups and takes it out, first through its state
 * object alone and then as a popup in a window. The state gets its item and the scope, reads
 * groups and membership from a real database, and writes through runToggle and runCreateAndAdd;
 * the tests then compare its rows with what is stored. Groups and membership arrive separately, so
 * most tests wait for both before they act. Some hold the database worker, close the sheet or make
 * the database refuse a write to reach the moments in between.
 */
#include "features/live/add_to_group_sheet.h"

#include "../../data/db_test_util.h"
#include "../../state/app_scope_fixture.h"

#include "core/navigation/navigator.h"
#include "data/database/sql_connection.h"
#include "data/repositories/media_groups_repository.h"
#include "state/live/media_groups_state.h"
#include "support/root_navigator_scene.h"

#include <QMutex>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSemaphore>

namespace zv::test {
namespace {

// What the name prompt answers, and the titles it was asked with.
struct PromptScript
{
    // An empty optional stands for a cancelled prompt, which is not the same as an answer of
    // blanks.
    std::optional<QString> answer;
    QStringList titles;
};

// The app's scope on a real database with the playlist "p" named "Home TV" and a name prompt
// that answers from the test's script.
class AddToGroupSheetTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        // The base comes first, as it sets up the scope and database that playlist() writes to.
        AppScopeTest::SetUp();
        playlist(QStringLiteral("p"), QStringLiteral("Home TV"));
    }

    std::vector<Override> extraOverrides() override
    {
        // The lambda shares the script with the test, so an answer set after the scope is built
        // still counts. Change the fields of m_prompt, not the pointer: a new object would never
        // reach the prompt. The other two dialogs answer no.
        auto script = m_prompt;
        return {mediaGroupDialogsProvider.overrideWithValue(MediaGroupDialogs{
            [script](QObject *, QString title, QString) -> QCoro::Task<std::optional<QString>> {
                script->titles.append(title);
                co_return script->answer;
            },
            [](QObject *, QString) -> QCoro::Task<bool> { co_return false; },
            [](QObject *, QString, QString) -> QCoro::Task<bool> { co_return false; }})};
    }

    void playlist(const QString &id, const QString &name)
    {
        PlaylistsCompanion row;
        row.id = id;
        row.name = name;
        row.type = QStringLiteral("xtream");
        row.serverUrl = OptText(QStringLiteral("http://h.example"));
        // Only "p" is active; a further playlist made by a test does not take its place.
        row.isActive = id == QLatin1String("p");
        row.createdAt = 0;
        row.position = 0;
        runTask(db().upsertPlaylist(row));
    }

    MediaGroupsRepository &groups() { return *c().read(mediaGroupsRepositoryProvider); }
    QString newGroup(const QString &kind, const QString &name) { return runTask(groups().createGroup(kind, name)); }

    // Fills every field, so that a field lost on the way to the database shows up in the tick
    // test.
    static GroupItemRef film()
    {
        return {.kind = QStringLiteral("movie"),
                .id = QStringLiteral("501"),
                .playlistId = QStringLiteral("p"),
                .name = QStringLiteral("NF - Dark"),
                .image = QStringLiteral("http://img.example/dark.jpg"),
                .year = QStringLiteral("2017"),
                .containerExt = QStringLiteral("mkv"),
                .categoryId = QStringLiteral("12"),
                .isAdult = true};
    }
    static GroupItemRef channel()
    {
        return {.kind = QStringLiteral("channel"), .id = QStringLiteral("7"), .playlistId = QStringLiteral("p"),
                .name = QStringLiteral("BBC One"), .image = QStringLiteral("http://img.example/bbc.png")};
    }
    // Stores a member past the sheet, to set the scene before it opens. An item without a playlist
    // is stored with an empty playlist id.
    void addTo(const QString &groupId, const GroupItemRef &item)
    {
        GroupMemberItem member;
        member.groupId = groupId;
        member.contentId = item.id;
        member.playlistId = item.playlistId.value_or(QString());
        member.title = item.name;
        runTask(groups().addMember(member));
    }

    std::unique_ptr<AddToGroupSheetState> openState(const GroupItemRef &item)
    {
        auto state = std::make_unique<AddToGroupSheetState>();
        // The item is set before attach(), so the state knows whose membership to look up when it
        // starts reading.
        state->setItemRef(item);
        state->attach(c());
        return state;
    }
    static QStringList checkedNames(const AddToGroupSheetState &state)
    {
        QStringList out;
        for (const QVariant &row : state.rows())
            if (row.toMap().value(QStringLiteral("checked")).toBool())
                out.append(row.toMap().value(QStringLiteral("name")).toString());
        return out;
    }
    static QStringList names(const AddToGroupSheetState &state)
    {
        QStringList out;
        for (const QVariant &row : state.rows())
            out.append(row.toMap().value(QStringLiteral("name")).toString());
        return out;
    }
    // All three conditions are needed. The group list and the membership come from separate reads,
    // and the row count keeps a list that is still short, or empty, from passing as the final one.
    bool settled(AddToGroupSheetState &state, qsizetype rows)
    {
        return waitUntil([&] { return state.membershipKnown() && !state.groupsLoading() && state.rows().size() == rows; });
    }
    // The stored member rows of a group as "content|playlist|title".
    QStringList memberRows(const QString &groupId)
    {
        QStringList out;
        for (const MediaGroupMember &m : runTask(db().groupMembersFor(groupId)))
            out.append(m.contentId + u'|' + m.playlistId + u'|' + m.title.value_or(QString()));
        return out;
    }
    // Refuses every statement of `sql`'s kind on the members table, as a failing disk would.
    void refuse(const char *when)
    {
        // RAISE(ABORT) undoes the refused statement and returns an error to the writer. The
        // trigger's name is fixed, so it has to be dropped before refuse() is called a second time
        // on the same database.
        const QString sql = QStringLiteral("CREATE TRIGGER refuse_members BEFORE %1 ON media_group_members "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                .arg(QLatin1String(when));
        runTask(db().run([sql](SqlConnection &connection) { connection.execute(sql); }));
    }

    std::shared_ptr<PromptScript> m_prompt = std::make_shared<PromptScript>();
};

TEST_F(AddToGroupSheetTest, AnItemInTwoGroupsIsTickedInBothOnceTheAnswerArrives)
{
    const QString news = newGroup(QStringLiteral("channel"), QStringLiteral("News"));
    const QString kids = newGroup(QStringLiteral("channel"), QStringLiteral("Kids"));
    const QString sport = newGroup(QStringLiteral("channel"), QStringLiteral("Sport"));
    newGroup(QStringLiteral("movie"), QStringLiteral("Films"));
    addTo(news, channel());
    addTo(sport, channel());
    // The same stream id on another playlist, and a film of the same id, belong to other items.
    addTo(kids, GroupItemRef{.kind = QStringLiteral("channel"), .id = QStringLiteral("7"), .playlistId = QStringLiteral("q"), .name = {}});
    // Listening loads the groups now and keeps them alive. Without it the sheet would have to ask
    // for them while the worker is held, and no rows would be there to look at.
    auto kept = c().listen(mediaGroupsProvider(QStringLiteral("channel")), [](const auto *, const auto &) {});
    ASSERT_TRUE(settledValue(mediaGroupsProvider(QStringLiteral("channel")), [](const auto &l) { return l.size() == 3; }));

    // The database worker is held, so the groups are known and the membership is not.
    auto gate = std::make_shared<QSemaphore>();
    QObject holder;
    // The job blocks the database worker until the semaphore is released, so the membership query
    // queues up behind it.
    db().post([gate](SqlConnection &) { gate->acquire(); }, &holder, [](std::exception_ptr) {});
    // A failed ASSERT returns from the test at once, and a worker left blocked could hang the
    // teardown. On the normal path this is a second release, which only leaves a spare permit.
    const auto releaseAnyway = qScopeGuard([gate] { gate->release(); });
    LogCapture log;
    auto state = openState(channel());
    ASSERT_EQ(names(*state), (QStringList{"News", "Kids", "Sport"}));
    // Gives a tick that comes too early the time to show itself before the checks.
    spin(50);
    EXPECT_FALSE(state->membershipKnown());
    EXPECT_TRUE(checkedNames(*state).isEmpty()) << "no box is ticked before the answer";

    gate->release();
    ASSERT_TRUE(settled(*state, 3));
    // Kids holds the same stream id but on playlist "q", so it stays unticked: an item is known by
    // its id and its playlist together.
    EXPECT_EQ(checkedNames(*state), (QStringList{"News", "Sport"}));
    const QStringList lines = log.matching(QStringLiteral("ADDTOGROUP"));
    ASSERT_EQ(lines.size(), 1);
    // Either order of the two ids is accepted, as the line promises none.
    EXPECT_TRUE(lines.first() == "ADDTOGROUP content=7 playlist=p -> member of 2: " + news + ", " + sport
                || lines.first() == "ADDTOGROUP content=7 playlist=p -> member of 2: " + sport + ", " + news)
        << lines.first().toStdString();
}

TEST_F(AddToGroupSheetTest, AnAnswerThatArrivesAfterCloseTicksNothing)
{
    const QString news = newGroup(QStringLiteral("channel"), QStringLiteral("News"));
    addTo(news, channel());
    auto gate = std::make_shared<QSemaphore>();
    QObject holder;
    db().post([gate](SqlConnection &) { gate->acquire(); }, &holder, [](std::exception_ptr) {});
    const auto releaseAnyway = qScopeGuard([gate] { gate->release(); });
    auto state = openState(channel());
    // Closed while the query still waits behind the held worker, so the answer is sure to come too
    // late.
    state->markClosed();
    gate->release();
    // The late answer still ends the waiting, with one group row and the membership known, but its
    // ids are dropped: News holds the channel and yet memberIds() stays empty.
    ASSERT_TRUE(settled(*state, 1));
    EXPECT_TRUE(state->memberIds().isEmpty());
}

TEST_F(AddToGroupSheetTest, TheTitleNamesTheItemAndItsPlaylist)
{
    playlist(QStringLiteral("q"), QStringLiteral("Old"));
    // Made and deleted again, so that "q" is an id without a name. The title then shows the id
    // behind a question mark, "?q", while an item with no playlist id at all leaves that part out.
    runTask(db().deletePlaylist(QStringLiteral("q")));
    const struct
    {
        const char *kind;
        const char *name;
        std::optional<QString> playlistId;
        const char *title;
    } cases[] = {
        {"channel", "NF - Dark", QStringLiteral("p"), "Add to group · NF - Dark · Home TV"},
        {"movie", "NF - Dark", QStringLiteral("p"), "Add to group · Netflix - Dark · Home TV"},
        {"series", "AMZ - The Boys", QStringLiteral("q"), "Add to group · Amazon - The Boys · ?q"},
        {"movie", "Plain", std::nullopt, "Add to group · Plain"},
    };
    // The prefix in front of the name is spelled out for films and series only: "NF - Dark"
    // becomes "Netflix - Dark" as a movie and stays as it is for a channel.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.title);
        auto state = openState({.kind = QString::fromLatin1(row.kind), .id = QStringLiteral("1"), .playlistId = row.playlistId,
                                .name = QString::fromUtf8(row.name)});
        // The wait allows for the playlist's name being looked up after the sheet opens.
        EXPECT_TRUE(waitUntil([&] { return state->title() == QString::fromUtf8(row.title); }))
            << state->title().toStdString();
    }
}

TEST_F(AddToGroupSheetTest, ATickStoresEveryFieldOfTheItemAndAnUntickTakesItOut)
{
    const QString night = newGroup(QStringLiteral("movie"), QStringLiteral("Night"));
    auto state = openState(film());
    ASSERT_TRUE(settled(*state, 1));

    // The same call serves both ways: it adds the item when the group does not hold it and removes
    // it when it does, as the second call below shows.
    runTask(state->runToggle(night));
    EXPECT_EQ(checkedNames(*state), (QStringList{"Night"}));
    const QList<MediaGroupMember> stored = runTask(db().groupMembersFor(night));
    ASSERT_EQ(stored.size(), 1);
    const MediaGroupMember &m = stored.first();
    EXPECT_EQ(m.contentId, QStringLiteral("501"));
    EXPECT_EQ(m.playlistId, QStringLiteral("p"));
    EXPECT_EQ(m.title, OptText(QStringLiteral("NF - Dark"))) << "stored as the provider names it";
    EXPECT_EQ(m.imageUrl, OptText(QStringLiteral("http://img.example/dark.jpg")));
    EXPECT_EQ(m.year, OptText(QStringLiteral("2017")));
    EXPECT_EQ(m.containerExt, OptText(QStringLiteral("mkv")));
    EXPECT_EQ(m.categoryId, OptText(QStringLiteral("12")));
    EXPECT_TRUE(m.isAdult);

    runTask(state->runToggle(night));
    EXPECT_TRUE(checkedNames(*state).isEmpty());
    EXPECT_TRUE(memberRows(night).isEmpty());
}

TEST_F(AddToGroupSheetTest, AFailedWriteLeavesTheBoxAsItWas)
{
    const struct
    {
        const char *refused;
        // Whether the item starts out in the group. An insert can only be refused for an item
        // outside it and a delete for one inside, so the two cases cover both directions of the
        // toggle.
        bool member;
    } cases[] = {{"INSERT", false}, {"DELETE", true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.refused);
        const QString group = newGroup(QStringLiteral("channel"), QString::fromLatin1(row.refused));
        if (row.member)
            addTo(group, channel());
        refuse(row.refused);
        auto state = openState(channel());
        ASSERT_TRUE(waitUntil([&] { return state->membershipKnown() && !state->rows().isEmpty(); }));
        const QStringList before = checkedNames(*state);

        runTask(state->runToggle(group));
        EXPECT_EQ(checkedNames(*state), before);
        EXPECT_EQ(memberRows(group).size(), row.member ? 1 : 0);
        // And the box works again once the writes do.
        runTask(db().run([](SqlConnection &connection) { connection.execute(QStringLiteral("DROP TRIGGER refuse_members")); }));
        // The same state object is used again, so this also shows that the failed write did not
        // leave the row locked.
        runTask(state->runToggle(group));
        EXPECT_NE(checkedNames(*state), before);
        state.reset();
        // Each round cleans up its group, so the next sheet opens with its own group alone.
        runTask(groups().deleteGroup(group));
    }
}

TEST_F(AddToGroupSheetTest, AWriteThatFinishesAfterTheSheetClosedStillLands)
{
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "sheet gone" : "sheet closed");
        const QString group = newGroup(QStringLiteral("channel"), QStringLiteral("Late"));
        auto state = openState(channel());
        // The group of the first round is still there, so the second round sees two rows, both
        // named "Late".
        ASSERT_TRUE(settled(*state, destroyed ? 2 : 1));
        auto writing = state->runToggle(group);
        // Proves that the write is still under way, so that the close or the destruction below
        // really falls in the middle of it.
        ASSERT_FALSE(writing.isReady());
        if (destroyed)
            state.reset();
        else
            state->markClosed();
        // In the second round the state object no longer exists here, so the rest of the task must
        // manage without it.
        runTask(std::move(writing));
        EXPECT_EQ(memberRows(group), (QStringList{"7|p|BBC One"}));
        if (!destroyed) {
            EXPECT_TRUE(state->memberIds().isEmpty()) << "a closed sheet shows nothing new";
        }
    }
}

TEST_F(AddToGroupSheetTest, NewGroupMakesTheGroupOfTheKindWithTheItemInIt)
{
    const struct
    {
        std::optional<QString> answer;
        // The name expected in the database, or null where no group may be made: after a cancel
        // and after an answer of blanks. " Kids " is stored trimmed.
        const char *made;
    } cases[] = {{std::nullopt, nullptr}, {QStringLiteral("   "), nullptr}, {QStringLiteral(" Kids "), "Kids"}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer.value_or(QStringLiteral("<cancel>")).toStdString());
        m_prompt->answer = row.answer;
        // The script is shared by the rounds, so the old titles go first; otherwise the second
        // round would find two of them.
        m_prompt->titles.clear();
        auto state = openState(channel());
        // No rows in any round, as the first two make no group and the third is the last.
        ASSERT_TRUE(settled(*state, 0));

        runTask(state->runCreateAndAdd());
        EXPECT_EQ(m_prompt->titles, (QStringList{"New group"}));
        EXPECT_FALSE(state->creating());
        const QList<MediaGroup> made = runTask(db().mediaGroupsFor(QStringLiteral("default"), QStringLiteral("channel")));
        if (!row.made) {
            EXPECT_TRUE(made.isEmpty());
            EXPECT_TRUE(state->memberIds().isEmpty());
            continue;
        }
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made.first().name, QStringLiteral("Kids"));
        EXPECT_EQ(memberRows(made.first().id), (QStringList{"7|p|BBC One"}));
        // The id is there as soon as the task ends, while the tick below needs the group's row,
        // which comes with the reloaded list and so has to be waited for.
        EXPECT_TRUE(state->memberIds().contains(made.first().id));
        EXPECT_TRUE(waitUntil([&] { return checkedNames(*state) == QStringList{QStringLiteral("Kids")}; }))
            << "ticked as soon as the group shows up";
    }
}

// The sheet itself, opened from C++ over a window under the root navigator.
class AddToGroupSheetPopupTest : public AddToGroupSheetTest
{
protected:
    void SetUp() override
    {
        AddToGroupSheetTest::SetUp();
        QString error;
        m_nav = test::showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("add_to_group_sheet_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
        // Opening the sheet names no navigator, only an item, so the one shown here has to be the
        // app's root.
        ASSERT_EQ(Navigator::rootNavigator(), m_nav);
    }
    void TearDown() override
    {
        // The view goes before the base takes down the scope it was shown with.
        m_view.reset();
        AddToGroupSheetTest::TearDown();
    }

    // Null when no popup is open, which is how a test sees that the sheet has gone.
    QObject *sheet() { return test::windowPopup(m_window); }
    QQuickItem *inSheet(const QString &name) { return test::popupItemNamed(m_window, name); }
    bool focusedIs(const QString &name)
    {
        return waitUntil([&] {
            // Looked up anew on each try, since the row may not exist yet, or may have been
            // replaced, while the sheet loads.
            QQuickItem *item = inSheet(name);
            return item && item->hasActiveFocus();
        });
    }

    // Declared first and so destroyed last: the window and the view must not outlive the engine.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(AddToGroupSheetPopupTest, TheFirstGroupTakesTheFocusAndBackClosesTheSheet)
{
    const QString news = newGroup(QStringLiteral("channel"), QStringLiteral("News"));
    const QString kids = newGroup(QStringLiteral("channel"), QStringLiteral("Kids"));
    addTo(news, channel());
    addTo(kids, channel());

    // The task lasts as long as the sheet is open. It is kept and not awaited here, as waiting now
    // would block until something closed the sheet.
    auto opening = openAddToGroupSheet(m_view.get(), channel());
    ASSERT_TRUE(sheet());
    ASSERT_TRUE(focusedIs(QStringLiteral("groupRow0")));
    EXPECT_TRUE(waitUntil([&] {
        QQuickItem *first = inSheet(QStringLiteral("groupRow0"));
        QQuickItem *second = inSheet(QStringLiteral("groupRow1"));
        return first && second && first->property("checked").toBool() && second->property("checked").toBool();
    }));
    EXPECT_EQ(inSheet(QStringLiteral("sheetTitle"))->property("text").toString(), QStringLiteral("Add to group · BBC One · Home TV"));
    EXPECT_FALSE(opening.isReady());

    // A tick keeps the focus on its row.
    QMetaObject::invokeMethod(inSheet(QStringLiteral("groupRow0")), "activate");
    // The item is looked up again on every pass. The box clears once the removal is through, and
    // the focus check comes after that, so it also covers the list being updated.
    EXPECT_TRUE(waitUntil([&] { return !inSheet(QStringLiteral("groupRow0"))->property("checked").toBool(); }));
    EXPECT_TRUE(inSheet(QStringLiteral("groupRow0"))->hasActiveFocus());
    // News was made first and is row 0, so it is the group that lost the channel; Kids is left
    // alone.
    EXPECT_EQ(memberRows(news), QStringList{});

    EXPECT_TRUE(m_nav->maybePop());
    runTask(std::move(opening));
    // The popup may outlast the end of the task for a moment, so its going is waited for on its
    // own.
    EXPECT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    EXPECT_EQ(m_nav->depth(), 1) << "Back closed the sheet, not the page";
}

TEST_F(AddToGroupSheetPopupTest, WithoutGroupsNewGroupTakesTheFocusAndMakesKids)
{
    m_prompt->answer = QStringLiteral("Kids");
    auto opening = openAddToGroupSheet(m_view.get(), channel());
    // With no group row to take it, the focus falls to the row for a new group, so the sheet can
    // be used by keys from the start.
    ASSERT_TRUE(focusedIs(QStringLiteral("newGroupRow")));

    QMetaObject::invokeMethod(inSheet(QStringLiteral("newGroupRow")), "activate");
    // One activation runs the whole path: the scripted prompt answers "Kids", the group is made,
    // the channel is put in, and the new row appears already ticked.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *row = inSheet(QStringLiteral("groupRow0"));
        return row && row->property("groupName").toString() == QLatin1String("Kids") && row->property("checked").toBool();
    }));
    const QList<MediaGroup> made = runTask(db().mediaGroupsFor(QStringLiteral("default"), QStringLiteral("channel")));
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(memberRows(made.first().id), (QStringList{"7|p|BBC One"}));

    // Closes the popup by its own method instead of the navigator's Back; the opening task has to
    // end this way too.
    QMetaObject::invokeMethod(sheet(), "close");
    runTask(std::move(opening));
}

} // namespace
} // namespace zv::test
