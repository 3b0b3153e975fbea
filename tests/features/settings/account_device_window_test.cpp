// The account page and the device-name prompt in a window, against the service stand-in.

#include "features/settings/account_device.h"

#include "../../state/app_scope_fixture.h"

#include "core/app_library.h"
#include "core/crash/maker_service_base.h"
#include "core/navigation/navigator.h"
#include "core/reactive/qml_container_link.h"
#include "core/prefs/preferences_store.h"
#include "core/shell/my_device_name.h"
#include "support/maker_service_standin.h"

#include <QQmlComponent>
#include <QTemporaryDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

// Where the device name points once a test's own store is gone, so a later test that sets
// the name writes nowhere stale.
PreferencesStore &parkedAccountWindowPrefs()
{
    // Both objects are function statics, so they outlive every test in the process. The directory
    // comes first because the store's path is taken from it, and statics are destroyed in reverse
    // order, so the store goes before its directory.
    static QTemporaryDir dir;
    static PreferencesStore prefs(dir.filePath(QStringLiteral("parked.json")));
    return prefs;
}

class AccountDeviceWindowTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        AppScopeTest::SetUp();
        MyDeviceName::load(*m_prefs);
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(*m_engine);
        QmlContainerLink::attach(*m_engine, &c());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1000, 700);
        m_window->show();
        m_nav = std::make_unique<Navigator>();
        m_nav->setRoot(true);
    }
    void TearDown() override
    {
        // The page goes first: its visual parent is the window's content item and its QML objects
        // belong to the engine, so both must still exist while it is destroyed.
        m_page.reset();
        m_window.reset();
        m_nav.reset();
        m_engine.reset();
        // Objects given to deleteLater() wait for the event loop. Flushing them here deletes them
        // before the base TearDown takes its state apart.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MyDeviceName::load(parkedAccountWindowPrefs());
        AppScopeTest::TearDown();
        // m_service ends with the fixture, so its address must not stay set for the next test.
        setMakerServiceBase(QUrl());
    }
    // Owns the new page through m_page and returns a borrowed pointer. A second call deletes the
    // earlier page, so pointers found in that one dangle. On a load error it records a failure and
    // returns null, which callers must check.
    QQuickItem *load(const char *source, int width)
    {
        QQmlComponent component(m_engine.get(), QUrl(QString::fromLatin1(source)));
        m_page.reset(qobject_cast<QQuickItem *>(component.create()));
        EXPECT_TRUE(m_page) << qPrintable(component.errorString());
        if (!m_page)
            return nullptr;
        m_page->setParentItem(m_window->contentItem());
        // setParentItem() does not size the item, so the page gets exactly the width under test
        // while the window stays 1000 wide.
        m_page->setSize(QSizeF(width, 700));
        return m_page.get();
    }
    // Depth-first search of the visual tree that returns the first match. The starting item itself
    // is not compared, and it must not be null.
    static QQuickItem *find(QQuickItem *at, const QString &name)
    {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *deeper = find(child, name))
                return deeper;
        }
        return nullptr;
    }

    MakerServiceStandIn m_service;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<Navigator> m_nav;
    std::unique_ptr<QQuickItem> m_page;
};

TEST_F(AccountDeviceWindowTest, TwoColumnsFromEightHundredTwentyPixels)
{
    // One width on each side of the limit: 820 still gives two columns, 819 falls back to one.
    for (const auto &[width, columns] : {std::pair{820, 2}, std::pair{819, 1}}) {
        QQuickItem *page = load("qrc:/qt/qml/ZelvoView/LinkDeviceScreen.qml", width);
        ASSERT_TRUE(page);
        QQuickItem *content = find(page, QStringLiteral("linkContent"));
        ASSERT_TRUE(content);
        ASSERT_TRUE(waitUntil([&] { return content->isVisible(); })) << "the pair loads";
        EXPECT_EQ(content->property("columns").toInt(), columns) << width;
        QQuickItem *qr = find(page, QStringLiteral("accountQr"));
        ASSERT_TRUE(qr);
        // Matching just the path and the parameter name keeps the check independent of the base
        // address and the id.
        EXPECT_TRUE(qr->property("text").toString().contains(QStringLiteral("/account/?device_id=")));
    }
}

TEST_F(AccountDeviceWindowTest, ThePromptSavesTheTypedName)
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick\nItem {}", QUrl(QStringLiteral("qrc:/account_device_window_test.qml")));
    m_page.reset(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(m_page);
    m_page->setParentItem(m_window->contentItem());
    MyDeviceName::set(QStringLiteral("Den"));

    QObject *dialog = promptDeviceName(m_page.get(), c());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    // The search starts at the dialog's own content item, because a popup's content is not a
    // visual child of the page that opened it.
    QQuickItem *field = find(qvariant_cast<QQuickItem *>(dialog->property("contentItem")), QStringLiteral("deviceNameField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Den")) << "the stored name to start from";
    field->setProperty("text", QStringLiteral("Office"));
    QQuickItem *save = find(qvariant_cast<QQuickItem *>(dialog->property("contentItem")), QStringLiteral("saveButton"));
    ASSERT_TRUE(save);
    // The member is looked up by name at run time and the result is not read, so a renamed one
    // shows up as the wait below failing.
    QMetaObject::invokeMethod(save, "pressed");
    ASSERT_TRUE(waitUntil([&] { return MyDeviceName::value() == QLatin1String("Office"); }));
    // There is no wait in between: the rename must have reached the service by the time the local
    // name reads "Office".
    EXPECT_EQ(m_service.calls(QStringLiteral("device-rename")).first().json().value(QStringLiteral("name")).toString(),
              QStringLiteral("Office"));
}

} // namespace
} // namespace zv::test
