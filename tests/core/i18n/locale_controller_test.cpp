/*
 * Checks how a LocaleController turns a stored preference into a shown language, writes a new
 * choice back, and drives QML bindings through AppStringsX. The fixture's tests put a
 * PreferencesStore on a file in a temporary directory and a controller over that store, so the
 * store is declared first and outlives the controller. Opening another store on the same path
 * plays the part of a new run, which is why flush() comes before it. The last test has no fixture
 * and reaches the process-wide controller through a QML singleton.
 */
#include "core/app_library.h"
#include "core/i18n/app_strings_x.h"
#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;

namespace {

// GoogleTest builds a new fixture for each test, so the directory and its file start out empty
// each time. Within one test, the stores opened on path() share that file.
class LocaleControllerTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("preferences.json")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LocaleControllerTest, LoadsTheChoiceAndResolvesIt)
{
    const struct
    {
        const char *stored; // nullptr: no preference
        const char *language;
        bool rightToLeft;
    } cases[] = {
        {nullptr, "en", false},
        {"", "en", false},
        {"es", "es", false},
        {"iw", "he", true},
        {"ur", "ur", true},
        {"zz", "en", false}, // outside the 26
    };
    // The cases share one file, so each sets or removes the key itself and does not depend on what
    // the case before it left behind.
    for (const auto &c : cases) {
        PreferencesStore prefs(path());
        if (c.stored)
            prefs.setString(LocaleController::kPreferenceKey, QString::fromUtf8(c.stored));
        else
            prefs.remove(LocaleController::kPreferenceKey);
        // Built only after the preference is in place, because the test is about what the
        // controller takes from the store at construction. For example "iw" comes out as "he",
        // right to left, and "zz" as "en".
        LocaleController controller(prefs);
        EXPECT_EQ(controller.language(), QString::fromUtf8(c.language)) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(controller.isRightToLeft(), c.rightToLeft) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(LocaleControllerTest, SettingWritesTheCodeAndAnEmptyCodeRemovesIt)
{
    {
        PreferencesStore prefs(path());
        LocaleController controller(prefs);
        QSignalSpy changed(&controller, &LocaleController::languageChanged);

        controller.setLanguage(QStringLiteral("fa"));
        EXPECT_EQ(controller.language(), QStringLiteral("fa"));
        EXPECT_TRUE(controller.isRightToLeft());
        // The new code can be read back from the store at once, before any flush.
        EXPECT_EQ(prefs.getString(LocaleController::kPreferenceKey), QStringLiteral("fa"));

        // Another code for the same language changes the choice but not what is shown.
        controller.setLanguage(QStringLiteral("fa_IR"));
        EXPECT_EQ(controller.chosenLanguage(), QStringLiteral("fa_IR"));
        // The one signal is from the step to "fa". The code "fa_IR" resolves to "fa" again, so
        // languageChanged stays silent although chosenLanguage() now differs.
        EXPECT_EQ(changed.count(), 1);

        controller.setLanguage(QStringLiteral("de"));
        EXPECT_EQ(changed.count(), 2);
        // Puts "de" into the file before the next block opens its own store there. Without it the
        // new store could read older content.
        prefs.flush();
    }
    {
        PreferencesStore prefs(path());
        LocaleController controller(prefs);
        EXPECT_EQ(controller.language(), QStringLiteral("de"));
        controller.setLanguage(QString());
        EXPECT_EQ(controller.language(), QStringLiteral("en"));
        // An empty choice takes the key out instead of storing an empty string, which contains()
        // would still report.
        EXPECT_FALSE(prefs.contains(LocaleController::kPreferenceKey));
        prefs.flush();
    }
    PreferencesStore prefs(path());
    // A third store shows that the removal reached the file too; had "de" stayed there, it would
    // be the language here.
    EXPECT_EQ(LocaleController(prefs).language(), QStringLiteral("en"));
}

TEST_F(LocaleControllerTest, AChoiceHoldsForTheRunWhenItCannotBeWritten)
{
    // The preferences file would sit below a regular file, so every write fails.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    PreferencesStore prefs(blocker + QStringLiteral("/preferences.json"));
    LocaleController controller(prefs);
    controller.setLanguage(QStringLiteral("ja"));
    // Forces the write to be tried now, so the expectation below holds after the failure and not
    // merely before it.
    prefs.flush();
    EXPECT_EQ(controller.language(), QStringLiteral("ja"));
}

TEST_F(LocaleControllerTest, BindingsOfViewsFollowTheLanguage)
{
    PreferencesStore prefs(path());
    LocaleController controller(prefs);
    QQmlEngine engine;
    prepareEngine(engine);
    QObject owner;
    auto *strings = new AppStringsX(controller, &owner);

    QQmlComponent component(&engine);
    // The bindings call tr(), trDevice() and fill() once at creation. The later expectations need
    // the same bindings to run again when the language changes, without the view being built anew.
    component.setData(R"(
        import QtQml
        QtObject {
            required property QtObject strings
            property string tab: strings.tr("movies")
            property string device: strings.trDevice("mac_address")
            property bool mirrored: strings.rightToLeft
            property string filled: strings.fill(strings.tr("count_channels"), { "{n}": 42 })
            property int languageCount: strings.languages.length
        }
    )", QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("strings_test.qml"))));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // A required property has to be given at creation, so the strings object is passed as an
    // initial property. The view is declared last and is therefore destroyed before the engine,
    // the strings' owner and the controller.
    std::unique_ptr<QObject> view(component.createWithInitialProperties({{QStringLiteral("strings"), QVariant::fromValue<QObject *>(strings)}}));
    ASSERT_TRUE(view);

    EXPECT_EQ(view->property("tab").toString(), QStringLiteral("Movies"));
    EXPECT_EQ(view->property("device").toString(), QStringLiteral("Device ID"));
    EXPECT_FALSE(view->property("mirrored").toBool());
    // fill() puts 42 in place of "{n}" in the text that tr() returned.
    EXPECT_EQ(view->property("filled").toString(), QStringLiteral("42 channels"));
    EXPECT_EQ(view->property("languageCount").toInt(), 26);

    QSignalSpy changed(strings, &AppStringsX::languageChanged);
    controller.setLanguage(QStringLiteral("iw"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(view->property("tab").toString(), QStringLiteral("סרטים"));
    EXPECT_EQ(view->property("device").toString(), QStringLiteral("מזהה מכשיר"));
    EXPECT_TRUE(view->property("mirrored").toBool());

    // This time the change enters through the strings object. It must reach the controller, since
    // the preference checked below is the one in the controller's store.
    strings->setLanguage(QStringLiteral("de"));
    EXPECT_EQ(view->property("tab").toString(), QStringLiteral("Filme"));
    EXPECT_FALSE(view->property("mirrored").toBool());
    EXPECT_EQ(prefs.getString(LocaleController::kPreferenceKey), QStringLiteral("de"));
}

TEST(AppStringsXSingleton, ViewsReachItByItsTypeName)
{
    QQmlEngine engine;
    prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import ZelvoView
        QtObject {
            property string key: AppStringsX.tr("zz_missing_key")
            property int count: AppStringsX.languages.length
        }
    )", QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("singleton_test.qml"))));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view);
    // A key without a text comes back as itself, so a gap shows up in the view as the key's name.
    EXPECT_EQ(view->property("key").toString(), QStringLiteral("zz_missing_key"));
    EXPECT_EQ(view->property("count").toInt(), 26);
    // Compared with the shared controller rather than a fixed code, because the language in force
    // depends on the choice that controller found.
    EXPECT_EQ(engine.uiLanguage(), LocaleController::instance().language());
}
