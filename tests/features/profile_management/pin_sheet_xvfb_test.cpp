/*
 * Opens the PIN prompt in a real window and types into it, checking the field, the hint, the
 * message and the pictures it keeps. show() builds the QML engine, links it to the test's
 * container and hangs an empty root item in the window; showPinPrompt() then opens the sheet over
 * that item and returns a task for the answer. The task stays pending while the test types, and is
 * awaited once the right PIN is in. Helpers find the sheet's items by object name on each call, so
 * they follow it as it opens and closes.
 */
#include "widgets/pin_prompt.h"

#include "state/parental/parental_fixture.h"
#include "support/window_picture.h"

#include "core/app_library.h"
#include "core/reactive/qml_container_link.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

// The sheet in a real OpenGL window: ctest runs it on its own under scripts/with-xvfb ("pin_sheet_xvfb")
// and keeps its pictures in artefacts/ of the build folder.
class PinSheetXvfb : public ParentalScopeTest
{
protected:
    void TearDown() override
    {
        // The root item goes before the window that shows it, and the engine after both, since QML
        // objects must not outlive their engine. The short spin lets deferred deletions run while
        // the engine still exists.
        m_root.reset();
        m_window.reset();
        spin(50);
        m_qml.reset();
        ParentalScopeTest::TearDown();
    }

    void show()
    {
        m_qml = std::make_unique<QQmlEngine>();
        prepareEngine(*m_qml);
        QmlContainerLink::attach(*m_qml, m_container.get());
        QQmlComponent scene(m_qml.get());
        scene.setData("import QtQuick\nItem { anchors.fill: parent }", QUrl(QStringLiteral("qrc:/pin_sheet_test.qml")));
        m_root.reset(qobject_cast<QQuickItem *>(scene.create()));
        ASSERT_TRUE(m_root) << scene.errorString().toStdString();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(800, 600);
        // This sets the visual parent only; m_root still owns the item.
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        m_window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Null while no sheet is open, which the test uses to see it close. Needs show() first, as the
    // window is not checked.
    QObject *field() const { return m_window->contentItem()->findChild<QObject *>(QStringLiteral("pinField")); }
    QString message() const
    {
        QObject *text = m_window->contentItem()->findChild<QObject *>(QStringLiteral("pinMessage"));
        return text ? text->property("text").toString() : QString();
    }
    void type(const char *keys)
    {
        for (const char *at = keys; *at; ++at)
            QTest::keyClick(m_window.get(), *at);
        // Lets the event loop run, so that what the keys set off is done before the test reads
        // properties.
        spin(20);
    }
    void press(Qt::Key key)
    {
        QTest::keyClick(m_window.get(), key);
        spin(20);
    }

    std::unique_ptr<QQmlEngine> m_qml;
    std::unique_ptr<QQuickItem> m_root;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(PinSheetXvfb, TheSheetShowsDotsTakesDigitsOnlyAndChecksOnEnter)
{
    if (qEnvironmentVariable("ZV_XVFB_TEST") != QLatin1String("1") || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs under scripts/with-xvfb with QT_QPA_PLATFORM=xcb and ZV_XVFB_TEST=1";
    // Has to come before show(), because Qt takes the graphics API when the first window sets up
    // its scene graph.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    show();

    QCoro::Task<bool> asked = showPinPrompt(m_root.get(), c(), QStringLiteral("default"), QStringLiteral("Enter PIN to view adult content"));
    // Keys sent before the field has the focus would be lost.
    ASSERT_TRUE(waitUntil([&] { return field() && field()->property("activeFocus").toBool(); }));
    QObject *hint = m_window->contentItem()->findChild<QObject *>(QStringLiteral("pinHint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("••••"));
    EXPECT_TRUE(hint->property("visible").toBool());
    EXPECT_GT(keepWindowPicture(*m_window, QStringLiteral("pin_sheet_empty.png")), 2);

    type("12a3");
    EXPECT_EQ(field()->property("text").toString(), QStringLiteral("123"));
    EXPECT_EQ(field()->property("displayText").toString(), QStringLiteral("•••"));
    EXPECT_FALSE(hint->property("visible").toBool());
    press(Qt::Key_Return);
    EXPECT_EQ(message(), QStringLiteral("Enter 4 digits."));

    // The refused entry was kept, so the 9 completes it as 1239 and the 5 is dropped as a fifth
    // digit.
    type("95");
    EXPECT_EQ(field()->property("text").toString(), QStringLiteral("1239"));
    EXPECT_GT(keepWindowPicture(*m_window, QStringLiteral("pin_sheet_typed.png")), 2);
    // Key_Enter is the keypad's key and Key_Return the main one; both must submit.
    press(Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return message() == QStringLiteral("Incorrect PIN. 2 attempts left."); })) << message().toStdString();
    EXPECT_TRUE(field()->property("text").toString().isEmpty());
    EXPECT_GT(keepWindowPicture(*m_window, QStringLiteral("pin_sheet_wrong.png")), 2);

    type("5207");
    press(Qt::Key_Return);
    EXPECT_TRUE(runTask(std::move(asked)));
    // The answer can come before the sheet is gone, so its removal is waited for.
    ASSERT_TRUE(waitUntil([&] { return !field(); }));
}

} // namespace
} // namespace zv::test
