/*
 * Checks how a playlist's name, colour and icon are loaded, edited and saved, first on the
 * dialog's state alone and last through the real dialog in a window. The state tests load a state
 * from the database row and the preferences, change it, run the save and compare what the database
 * and a second store on the same preferences file then hold. The window test finds the popup under
 * the window's content item and presses its items by object name. A window has to be shown before
 * a dialog can be looked for.
 */
#include "features/live/playlist_edit_dialog.h"

#include "core/app_library.h"
#include "core/navigation/navigator.h"
#include "core/reactive/qml_container_link.h"
#include "data/repositories/playlist_repository.h"
#include "state/app_scope_fixture.h"
#include "state/playlist_style.h"
#include "widgets/playlist_mark.h"
#include "widgets/playlist_screens.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace zv::test {
namespace {

// Opens the kit's edit dialog as the playlist selector does and marks when it has completed.
QCoro::Task<void> editThroughTheKit(QObject *caller, ProviderContainer &container, Playlist playlist, std::shared_ptr<bool> done)
{
    // The playlist and the flag are taken by value, so the coroutine keeps its own while the
    // dialog is open. The caller and the container are merely referred to and have to outlive it.
    auto editing = showPlaylistEditDialog(caller, container, std::move(playlist));
    co_await std::move(editing);
    *done = true;
}

// Two playlists of one provider, "p" and "q", on a real database and preferences file; the
// dialog opens in a shown window over a root navigator.
class PlaylistEditDialogTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        addRow(QStringLiteral("p"), true, 0);
        addRow(QStringLiteral("q"), false, 1);
    }
    std::vector<Override> extraOverrides() override
    {
        return {playlistEditDialogProvider.overrideWithValue(PlaylistEditDialog(&playlistEditDialog))};
    }
    void TearDown() override
    {
        // The caller item goes before the window it is shown in, and the engine that created it
        // goes last. Objects queued with deleteLater are then deleted while the base fixture's
        // scope still stands. In tests without a window these resets do nothing.
        m_caller.reset();
        m_window.reset();
        m_nav.reset();
        m_engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppScopeTest::TearDown();
    }

    // The result is dereferenced unchecked, so the id has to be that of a stored row.
    Playlist playlist(const QString &id) { return *runTask(db().playlistById(id)); }
    std::unique_ptr<PlaylistEditDialogState> load(const QString &id)
    {
        return runTask(loadPlaylistEditDialogState(c(), playlist(id)));
    }
    // What the file holds once every pending write is out, read by a store of its own.
    std::unique_ptr<PreferencesStore> onDisk()
    {
        m_prefs->flush();
        return std::make_unique<PreferencesStore>(m_prefs->filePath());
    }
    int derivedColour(const QString &id)
    {
        // The empty second argument keeps stored colours out of the calculation, so this stays the
        // derived colour even after one has been saved.
        return playlistColourIndex(id, {}, runTask(db().allPlaylists()));
    }

    // A window with a caller item from the engine, the dialog's stage.
    void showWindow()
    {
        m_engine = std::make_unique<QQmlEngine>();
        // The engine is prepared and linked to the container before it creates its first object.
        prepareEngine(*m_engine);
        QmlContainerLink::attach(*m_engine, &c());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1000, 700);
        m_window->show();
        m_window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        m_nav = std::make_unique<Navigator>();
        m_nav->setRoot(true);
        QQmlComponent component(m_engine.get());
        // Compiled from inline text; the URL is the base for relative paths and the name shown in
        // QML errors. If compiling fails, create() returns null and the assert below reports it.
        component.setData("import QtQuick\nItem {}", QUrl(QStringLiteral("qrc:/playlist_edit_dialog_test.qml")));
        m_caller.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(m_caller);
        // This sets the visual parent alone, which puts the item in the window; m_caller still
        // owns it.
        m_caller->setParentItem(m_window->contentItem());
    }
    QObject *dialog() const
    {
        // A popup is a QObject but not an item, so it is searched for among the QObject children
        // and not among childItems(). The first match wins, even if it is a closed dialog still
        // waiting for deletion.
        for (QObject *child : m_window->contentItem()->children())
            if (child->inherits("QQuickPopup"))
                return child;
        return nullptr;
    }
    QObject *openedDialog()
    {
        QObject *shown = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            shown = dialog();
            // "opened" turns true once the enter transition has ended, later than "visible". After
            // a timeout the result can be null or a half-open popup, so callers assert on it.
            return shown && shown->property("opened").toBool();
        }));
        return shown;
    }
    // Repeated and listed items are found among the visual children only.
    static QQuickItem *findIn(QQuickItem *at, const QString &name)
    {
        // Depth first, in child order: the first item of that name is returned, so names have to
        // be unique within a dialog.
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *deeper = findIn(child, name))
                return deeper;
        }
        return nullptr;
    }
    static QQuickItem *find(QObject *dialog, const QString &name)
    {
        return findIn(dialog->property("contentItem").value<QQuickItem *>(), name);
    }
    static void activate(QObject *dialog, const QString &name)
    {
        QQuickItem *item = find(dialog, name);
        ASSERT_TRUE(item) << name.toStdString();
        // Calls the item's own "activate" by name, with no mouse position involved. On the same
        // thread the call is direct, so its effects are there on return.
        QMetaObject::invokeMethod(item, "activate");
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<Navigator> m_nav;
    std::unique_ptr<QQuickItem> m_caller;
};

TEST_F(PlaylistEditDialogTest, SavingTheUnchangedNameStoresTheDerivedColourAndTheIcon)
{
    const int derived = derivedColour(QStringLiteral("q"));
    ASSERT_NE(derived, derivedColour(QStringLiteral("p"))) << "two playlists of one host get different colours";
    const auto state = load(QStringLiteral("q"));
    EXPECT_EQ(state->name(), QStringLiteral("q"));
    EXPECT_EQ(state->colourIndex(), derived) << "a playlist without a stored colour opens on its derived one";
    EXPECT_EQ(state->iconIndex(), -1);
    // The colour is deliberately left alone: the save below has to store the derived one although
    // selectColour was not called.
    state->selectIcon(12);

    EXPECT_TRUE(runTask(savePlaylistEdit(c(), *state)));
    const auto disk = onDisk();
    EXPECT_EQ(disk->getInt(QStringLiteral("playlist_colour_q")), derived);
    EXPECT_EQ(disk->getInt(QStringLiteral("playlist_icon_q")), 12);
    EXPECT_FALSE(disk->contains(QStringLiteral("playlist_colour_p")));
    EXPECT_EQ(playlist(QStringLiteral("q")).name, QStringLiteral("q"));
}

TEST_F(PlaylistEditDialogTest, NoIconRemovesTheStoredOneAndTheNameIsTrimmed)
{
    m_prefs->setInt(QStringLiteral("playlist_colour_p"), 4);
    m_prefs->setInt(QStringLiteral("playlist_icon_p"), 5);
    const auto state = load(QStringLiteral("p"));
    EXPECT_EQ(state->colourIndex(), 4);
    EXPECT_EQ(state->iconIndex(), 5);
    // -1 stands for no icon. The save must remove the key and not write -1 into it.
    state->selectIcon(-1);
    state->selectColour(2);
    state->setName(QStringLiteral("  Sports \t"));

    EXPECT_TRUE(runTask(savePlaylistEdit(c(), *state)));
    const auto disk = onDisk();
    EXPECT_FALSE(disk->contains(QStringLiteral("playlist_icon_p")));
    EXPECT_EQ(disk->getInt(QStringLiteral("playlist_colour_p")), 2);
    EXPECT_EQ(playlist(QStringLiteral("p")).name, QStringLiteral("Sports"));
}

TEST_F(PlaylistEditDialogTest, ABlankNameStoresNothing)
{
    m_prefs->setInt(QStringLiteral("playlist_icon_p"), 5);
    m_prefs->flush();
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral("\t\n")}) {
        const auto state = load(QStringLiteral("p"));
        state->setName(blank);
        // Both choices would leave a mark if a refused save went halfway: colour 9 would add a
        // key, and icon -1 would remove the stored 5.
        state->selectColour(9);
        state->selectIcon(-1);
        EXPECT_FALSE(runTask(savePlaylistEdit(c(), *state))) << blank.toStdString();
    }
    const auto disk = onDisk();
    // The whole key list is compared, so an extra key of whatever name fails here too.
    EXPECT_EQ(disk->keys(), QStringList{QStringLiteral("playlist_icon_p")});
    EXPECT_EQ(disk->getInt(QStringLiteral("playlist_icon_p")), 5);
    EXPECT_EQ(playlist(QStringLiteral("p")).name, QStringLiteral("p"));
}

TEST_F(PlaylistEditDialogTest, TheStartingIconIsTheStoredOneOnlyWhenItIsInTheList)
{
    const struct
    {
        std::optional<qint64> stored;
        int expected;
    } cases[] = {
        {std::nullopt, -1}, {0, 0}, {126, 126}, {127, -1}, {200, -1}, {-3, -1},
    };
    for (const auto &each : cases) {
        if (each.stored)
            m_prefs->setInt(QStringLiteral("playlist_icon_p"), *each.stored);
        else
            m_prefs->remove(QStringLiteral("playlist_icon_p"));
        // Drops the value an earlier round left in the container, so the next load reads the
        // preference just written.
        c().invalidate(playlistIconOverridesProvider);
        EXPECT_EQ(load(QStringLiteral("p"))->iconIndex(), each.expected) << each.stored.value_or(-999);
    }
}

TEST_F(PlaylistEditDialogTest, AnOpenMarkShowsTheNewColourAndIconOnceSavingIsDone)
{
    PlaylistMarkState mark;
    mark.attach(c());
    mark.setPlaylistId(QStringLiteral("p"));
    const QColor derived = QColor::fromRgba(playlistPalette.at(std::size_t(derivedColour(QStringLiteral("p")))));
    // The mark gets its colour asynchronously; waiting here makes sure the later change starts
    // from the derived colour.
    ASSERT_TRUE(waitUntil([&] { return mark.color() == derived; }));

    const auto state = load(QStringLiteral("p"));
    // The next palette index, wrapping from the last to 0, so the new colour differs from the
    // present one.
    const int other = (state->colourIndex() + 1) % int(playlistPalette.size());
    state->selectColour(other);
    state->selectIcon(16);
    runTask(savePlaylistEdit(c(), *state));
    // No wait here: the mark has to be up to date by the time the save task completes.
    EXPECT_EQ(mark.color(), QColor::fromRgba(playlistPalette.at(std::size_t(other))));
    EXPECT_EQ(mark.icon(), QStringLiteral("live_tv"));
}

TEST_F(PlaylistEditDialogTest, TheDialogSavesWhatWasChosenOnlyOnSave)
{
    showWindow();
    const Playlist p = playlist(QStringLiteral("p"));
    PlaylistMarkState mark;
    mark.attach(c());
    mark.setPlaylistId(QStringLiteral("p"));

    // Green, the first icon, Save: the mark turns green as the opener completes.
    auto done = std::make_shared<bool>(false);
    auto saving = editThroughTheKit(m_caller.get(), c(), p, done);
    Q_UNUSED(saving);
    QObject *shown = openedDialog();
    ASSERT_TRUE(shown);
    activate(shown, QStringLiteral("colour2"));
    // Index 0 is a real icon, so saving it must write 0 and not be taken for "no icon".
    activate(shown, QStringLiteral("icon0"));
    EXPECT_FALSE(onDisk()->contains(QStringLiteral("playlist_colour_p"))) << "nothing is stored while it is open";
    activate(shown, QStringLiteral("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(mark.color(), QColor::fromRgba(playlistPalette[2]));
    EXPECT_EQ(onDisk()->getInt(QStringLiteral("playlist_colour_p")), 2);
    EXPECT_EQ(onDisk()->getInt(QStringLiteral("playlist_icon_p")), 0);

    // Choices dropped by Cancel and by Back store nothing; the opener completes either way.
    for (const bool back : {false, true}) {
        done = std::make_shared<bool>(false);
        auto dropping = editThroughTheKit(m_caller.get(), c(), p, done);
        Q_UNUSED(dropping);
        // dialog() returns the first popup, which can still be the one just closed. Delivering the
        // deferred deletes removes it, and comparing with the old pointer keeps it from passing as
        // the new one.
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QObject *now = dialog();
            return now && now != shown && now->property("opened").toBool();
        }));
        shown = dialog();
        // The playlist passed in was read before the first save, yet colour 2 is selected: the
        // dialog takes its colour from the stored preference.
        EXPECT_EQ(find(shown, QStringLiteral("colour2"))->property("selected"), true);
        activate(shown, QStringLiteral("colour7"));
        activate(shown, QStringLiteral("icon-1"));
        if (back)
            EXPECT_TRUE(m_nav->maybePop());
        else
            activate(shown, QStringLiteral("cancelButton"));
        ASSERT_TRUE(waitUntil([&] { return *done; })) << back;
        const auto disk = onDisk();
        EXPECT_EQ(disk->getInt(QStringLiteral("playlist_colour_p")), 2) << back;
        EXPECT_EQ(disk->getInt(QStringLiteral("playlist_icon_p")), 0) << back;
    }
}

} // namespace
} // namespace zv::test
