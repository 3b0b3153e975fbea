/*
 * Tests how the shell turns keys and the mouse's back button into fullscreen changes and closed
 * pages. The first two tests ask the static answer functions directly. The others send real events
 * to a FocusScene window and read the outcome from two fakes: FakeNavigator counts pops, and
 * WindowHost answers the window channel in place of the desktop. Since the channel is
 * asynchronous, fullscreen tests call settle() before they look at the host.
 */
#include "widgets/pc_shell_input.h"

#include "core/channels/method_channel.h"
#include "core/shell/desktop_window.h"
#include "widgets/focus_scene.h"

#include "support/run_task.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using Answer = PcShellInput::KeyAnswer;

// Swallow means the event is part of the shortcut but must not trigger it again; Ignore leaves it
// to others. Extra Alt or Shift does not spoil the combination, while a missing Ctrl or Super
// does.
TEST(PcShellInput, FullscreenKeysActOncePerPressAndSwallowTheRest)
{
    const Qt::KeyboardModifiers ctrlSuper = Qt::ControlModifier | Qt::MetaModifier;
    const struct
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        Answer answer;
    } cases[] = {
        {QEvent::KeyPress, Qt::Key_F, ctrlSuper, false, Answer::Act},
        {QEvent::KeyPress, Qt::Key_F, ctrlSuper | Qt::AltModifier, false, Answer::Act},
        {QEvent::KeyPress, Qt::Key_F, ctrlSuper | Qt::ShiftModifier, false, Answer::Act},
        {QEvent::KeyPress, Qt::Key_F, ctrlSuper, true, Answer::Swallow},
        {QEvent::KeyRelease, Qt::Key_F, ctrlSuper, false, Answer::Swallow},
        {QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, false, Answer::Act},
        {QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, true, Answer::Swallow},
        {QEvent::KeyRelease, Qt::Key_F11, Qt::NoModifier, false, Answer::Swallow},
        {QEvent::KeyPress, Qt::Key_F, Qt::MetaModifier, false, Answer::Ignore},
        {QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, false, Answer::Ignore},
        {QEvent::KeyPress, Qt::Key_G, ctrlSuper, false, Answer::Ignore},
        // Ctrl let go before F: its release is no longer the combination.
        {QEvent::KeyRelease, Qt::Key_F, Qt::MetaModifier, false, Answer::Ignore},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PcShellInput::fullscreenAnswer(c.type, c.key, c.modifiers, c.repeat), c.answer)
            << c.type << " " << c.key << " " << int(c.modifiers) << " " << c.repeat;
}

// Unlike the fullscreen keys, the release of a back key is ignored instead of swallowed. A held
// Escape acts once, so it cannot close several pages in a row.
TEST(PcShellInput, BackKeysActOnPressOnly)
{
    const struct
    {
        QEvent::Type type;
        int key;
        bool repeat;
        Answer answer;
    } cases[] = {
        {QEvent::KeyPress, Qt::Key_Escape, false, Answer::Act},
        {QEvent::KeyPress, Qt::Key_Back, false, Answer::Act},
        {QEvent::KeyPress, Qt::Key_Escape, true, Answer::Swallow},
        {QEvent::KeyRelease, Qt::Key_Escape, false, Answer::Ignore},
        {QEvent::KeyPress, Qt::Key_Backspace, false, Answer::Ignore},
        {QEvent::KeyPress, Qt::Key_Return, false, Answer::Ignore},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PcShellInput::backAnswer(c.type, c.key, c.repeat), c.answer) << c.type << " " << c.key;
}

// A stand-in navigator with the two things the input shell reads.
class FakeNavigator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int depth MEMBER depth)

public:
    // 1 means that only the root page is there. The property has no change signal, so a new depth
    // is seen only when it is read again.
    int depth = 1;
    int pops = 0;
    Q_INVOKABLE void pop()
    {
        ++pops;
        // Lowers the depth as a real navigator would, so the next Back sees one page fewer.
        --depth;
    }
};

// The shell over the whole scene, driving `nav`.
PcShellInput *shellOver(FocusScene &scene, FakeNavigator &nav)
{
    auto *shell = new PcShellInput(scene.root());
    // Mouse events reach an item only within its bounds, so the shell has to cover the scene.
    shell->setSize(QSizeF(800, 600));
    shell->setNavigator(&nav);
    return shell;
}

TEST(PcShellInput, EscapeClosesTheTopPageWhileOneIsAbove)
{
    FocusScene scene;
    // Key events go to the focused item of an active window; without this the checks below would
    // fail for the wrong reason.
    ASSERT_TRUE(scene.isActive());
    FakeNavigator nav;
    nav.depth = 2;
    auto *shell = shellOver(scene, nav);
    // The page sits inside the shell, so a key it does not accept travels up through its parents
    // to the shell.
    auto *scope = scene.scope(QRectF(0, 0, 800, 600), shell);
    QQuickItem *page = scene.target(QRectF(0, 0, 100, 100), scope);
    page->forceActiveFocus();
    ASSERT_TRUE(page->hasActiveFocus());

    QTest::keyClick(scene.window(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav.pops, 1);

    // Only the root page left: Back asks the window instead of popping it.
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    // The depth is 1 after the first pop, so the count has to stay at 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(nav.pops, 1);
}

TEST(PcShellInput, EscapeReachesTheShellWhenNothingHoldsTheFocus)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    FakeNavigator nav;
    // Two pages lie above the root, yet one key press may close only one of them.
    nav.depth = 3;
    shellOver(scene, nav);
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav.pops, 1);
}

TEST(PcShellInput, BackLeavesAFieldOfThePageButGoesOnFromAFieldOfASheet)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    FakeNavigator nav;
    nav.depth = 3;
    auto *shell = shellOver(scene, nav);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // NoAutoClose keeps the popup from taking Escape for itself, so the result shows what the
    // shell does with the key.
    component.setData("import QtQuick\nimport QtQuick.Controls\n"
                      "Item { width: 800; height: 600\n"
                      "  property Item pageField: pageInput\n"
                      "  property Item sheetField: sheetInput\n"
                      "  property Popup sheet: popup\n"
                      "  TextInput { id: pageInput; width: 200; height: 30 }\n"
                      "  Popup { id: popup; width: 300; height: 100; closePolicy: Popup.NoAutoClose\n"
                      "    TextInput { id: sheetInput; width: 200; height: 30 } } }",
                      QUrl(QStringLiteral("qrc:/pc_shell_input_fields.qml")));
    // Declared after the engine, so the page is destroyed before it.
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    // A popup needs a window to open in, so the page joins the scene before "open" is invoked.
    page->setParentItem(shell);
    auto *sheet = page->property("sheet").value<QObject *>();
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));

    const struct
    {
        const char *field;
        int pops;
        bool keepsFocus;
    } cases[] = {{"pageField", 0, false}, {"sheetField", 1, true}};
    // Escape in the page's field only takes the focus away, with no pop. In the sheet's field it
    // pops once and leaves the focus where it was.
    for (const auto &c : cases) {
        auto *field = page->property(c.field).value<QQuickItem *>();
        field->forceActiveFocus();
        ASSERT_TRUE(field->hasActiveFocus()) << c.field;
        // The counter runs on across the cases, so each one compares with its own start.
        const int before = nav.pops;
        QTest::keyClick(scene.window(), Qt::Key_Escape);
        // Both conditions are polled together, because the pop and the loss of focus need not
        // happen within the key event itself.
        ASSERT_TRUE(waitUntil([&] { return nav.pops - before == c.pops && field->hasActiveFocus() == c.keepsFocus; }))
            << c.field << ": " << nav.pops - before << " pops";
    }
}

TEST(PcShellInput, MouseBackButtonClosesThePage)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    FakeNavigator nav;
    nav.depth = 2;
    shellOver(scene, nav);
    // No item has the focus here: the button works by position, and (50, 50) lies within the
    // shell.
    QTest::mousePress(scene.window(), Qt::BackButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(scene.window(), Qt::BackButton, Qt::NoModifier, QPoint(50, 50));
    QCoreApplication::processEvents();
    EXPECT_EQ(nav.pops, 1);
}


// The host's end of the window channel: a window that goes fullscreen when asked.
class WindowHost
{
public:
    WindowHost() : m_channel(DesktopWindow::kChannel, MethodChannel::End::Host)
    {
        m_channel.setMethodCallHandler([this](const QString &method, const QVariant &arguments) {
            // Hands over to a static coroutine that takes its arguments by value. They are copied
            // into the coroutine's frame and stay valid even after the handler's references are
            // gone.
            return handle(this, method, arguments);
        });
    }
    // The handler captures this, so it is removed before the host goes away; a later call would
    // otherwise reach a destroyed object.
    ~WindowHost() { m_channel.setMethodCallHandler({}); }

    bool fullscreen = false;
    // Counts the requests, not the changes, so a repeated request for the same state shows up as
    // well.
    int sets = 0;

private:
    static QCoro::Task<QVariant> handle(WindowHost *host, QString method, QVariant arguments)
    {
        if (method == QLatin1String("setFullscreen")) {
            ++host->sets;
            host->fullscreen = arguments.toBool();
        }
        if (method == QLatin1String("isFullscreen"))
            co_return QVariant(host->fullscreen);
        // Other calls, setFullscreen included, are answered with the state as it is after the
        // call.
        co_return QVariantMap{{QStringLiteral("fullscreen"), host->fullscreen}};
    }

    MethodChannel m_channel;
};

// Waits up to two seconds until no channel request is open, then runs the event loop once more for
// what the replies have queued. Without it a test could read the host before the request arrives.
void settle()
{
    QTRY_COMPARE_WITH_TIMEOUT(DesktopWindow::pendingRequests(), 0, 2000);
    QCoreApplication::processEvents();
}

TEST(PcShellInput, HoldingTheFullscreenKeysTogglesOnce)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    WindowHost host;
    // Neither a size nor a navigator is set, as the fullscreen keys need neither. The scene's root
    // is the parent.
    new PcShellInput(scene.root());
    const auto keys = Qt::ControlModifier | Qt::MetaModifier;
    QTest::keyPress(scene.window(), Qt::Key_F, keys);
    // Built by hand because the last argument marks the event as an auto-repeat, as a held key
    // produces it.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F, keys, QString(), true);
    QCoreApplication::sendEvent(scene.window(), &repeat);
    QTest::keyRelease(scene.window(), Qt::Key_F, keys);
    settle();
    EXPECT_TRUE(host.fullscreen);
    EXPECT_EQ(host.sets, 1) << "the repeat and the release do nothing";
    // F11 toggles from the state reached above, so it turns fullscreen off with the second
    // request.
    QTest::keyClick(scene.window(), Qt::Key_F11);
    settle();
    EXPECT_FALSE(host.fullscreen);
    EXPECT_EQ(host.sets, 2);
}

TEST(PcShellInput, BackOnTheOnlyPageFirstLeavesFullscreen)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    WindowHost host;
    host.fullscreen = true;
    auto *shell = new PcShellInput(scene.root());
    shell->setSize(QSizeF(800, 600));
    // The depth stays at its default of 1, so there is no page that Back could close.
    FakeNavigator nav;
    shell->setNavigator(&nav);
    // The first Escape finds the window in fullscreen and sends the one request to leave it. The
    // second finds neither fullscreen nor a page above the root, so both counters stay as they
    // are.
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(host.fullscreen);
    EXPECT_EQ(nav.pops, 0);
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(host.sets, 1) << "not fullscreen any more: nothing to leave";
    EXPECT_EQ(nav.pops, 0) << "the root page stays";
}

} // namespace
} // namespace zv::test

#include "pc_shell_input_test.moc"
