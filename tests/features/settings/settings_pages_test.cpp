/*
 * Checks what the theme, language and settings tree pages show, without putting a page on screen.
 * The theme and parental tests feed plain functions and compare their results. The others attach a
 * state object to a provider scope, change a preference, the device name or a playlist, and wait
 * for its text to follow. The device name is process-wide, so the fixture clears it before and
 * after each of its tests.
 */
#include "features/settings/language_screen.h"
#include "features/settings/settings_tree.h"
#include "features/settings/theme_section.h"

#include "state/app_scope_fixture.h"

#include "core/i18n/locale_controller.h"
#include "core/i18n/locale_notifier.h"
#include "core/shell/my_device_name.h"
#include "core/theme/zelvo_colors.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(ThemeSection, TheChosenRowOpensInViewAndIsTheOnlyOneChecked)
{
    const QList<ZelvoPalette> &palettes = ZelvoColors::palettes();
    // Both navy, the first line, and spacebg, the third, leave the list at the top. An unknown id
    // also gives 0, so a stored theme that no longer exists opens the list at its start.
    const struct
    {
        const char *id;
        double offset;
    } cases[] = {{"navy", 0}, {"spacebg", 0}, {"cinema", 120}, {"purple", 1704}, {"nowhere", 0}};
    for (const auto &c : cases) {
        const QString id = QString::fromLatin1(c.id);
        EXPECT_DOUBLE_EQ(themeScrollOffset(palettes, id), c.offset) << c.id;
        const QList<ThemeLine> lines = themeLines(palettes, id);
        // The flags are added up as 0 or 1, so a second checked or focused row shows as 2 and does
        // not go unnoticed.
        int checked = 0;
        int focused = 0;
        for (const ThemeLine &line : lines) {
            checked += line.selected;
            focused += line.autofocus;
        }
        // An unknown id checks no row, but one row must still take the focus or a remote would
        // have nowhere to start.
        EXPECT_EQ(checked, id == QStringLiteral("nowhere") ? 0 : 1) << c.id;
        EXPECT_EQ(focused, 1) << c.id;
    }
    // The default row, the picture themes under their heading, then the colours under theirs.
    const QList<ThemeLine> lines = themeLines(palettes, QStringLiteral("nowhere"));
    // That makes 42 lines: the default row at 0, a heading at 1, pictures at 2 to 27, a heading at
    // 28 and colours at 29 to 41. A palette added to either group shifts the indexes used below.
    ASSERT_EQ(lines.size(), 1 + 1 + 26 + 1 + 13);
    EXPECT_EQ(lines[0].palette.id, QStringLiteral("navy"));
    EXPECT_TRUE(lines[0].autofocus);
    EXPECT_EQ(lines[1].headingKey, QStringLiteral("picture_themes"));
    EXPECT_EQ(lines[2].palette.id, QStringLiteral("spacebg"));
    EXPECT_EQ(lines[28].headingKey, QStringLiteral("theme_colours"));
    EXPECT_EQ(lines[29].palette.id, QStringLiteral("purple"));
    for (int i = 2; i < 28; ++i)
        EXPECT_TRUE(lines[i].palette.hasBackgroundImage()) << i;
}

TEST(ThemeSection, EveryPicturePaletteHasItsPictureInTheProgram)
{
    for (const ZelvoPalette &p : ZelvoColors::palettes()) {
        if (!p.hasBackgroundImage())
            continue;
        // QImage is null both when the resource is absent and when it cannot be decoded, so one
        // check covers the two.
        const QImage picture(QStringLiteral(":/") + p.backgroundImage);
        EXPECT_FALSE(picture.isNull()) << p.backgroundImage.toStdString();
    }
}

TEST(LanguageScreen, HighlightsEnglishWithoutAChoiceAndMapsOldCodes)
{
    // No stored value and an empty one are treated alike, as no choice made.
    EXPECT_EQ(highlightedLanguage(std::nullopt), QStringLiteral("en"));
    EXPECT_EQ(highlightedLanguage(QString()), QStringLiteral("en"));
    // iw and in are the former ISO 639 codes for Hebrew and Indonesian, which a stored preference
    // may still hold.
    EXPECT_EQ(highlightedLanguage(QStringLiteral("iw")), QStringLiteral("he"));
    EXPECT_EQ(highlightedLanguage(QStringLiteral("in")), QStringLiteral("id"));
    EXPECT_EQ(highlightedLanguage(QStringLiteral("de")), QStringLiteral("de"));
    EXPECT_EQ(LanguageScreenState::languages().size(), 26);
}

// Preferences that outlive the test, so the device name never points at a store that is gone.
PreferencesStore &parkedSettingsPrefs()
{
    // Function statics are built on first use and destroyed in reverse, so the store goes before
    // the directory that holds its file.
    static QTemporaryDir dir;
    static PreferencesStore prefs(dir.filePath(QStringLiteral("parked.json")));
    return prefs;
}

class SettingsPagesTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        // The name is loaded from the parked store and then emptied, so a name left by an earlier
        // test cannot show. Empty::Allow is passed because the value being set is empty.
        MyDeviceName::load(parkedSettingsPrefs());
        MyDeviceName::set(QString(), MyDeviceName::Empty::Allow);
    }
    void TearDown() override
    {
        MyDeviceName::set(QString(), MyDeviceName::Empty::Allow);
        AppScopeTest::TearDown();
    }
};

TEST_F(SettingsPagesTest, LanguageChoiceFollowsTheHolderAndIsKept)
{
    LocaleController controller(*m_prefs);
    // The old scope is disposed before its replacement is built, this time with the controller as
    // its only override.
    m_container->dispose();
    m_container = std::make_unique<ProviderContainer>(std::vector<Override>{localeControllerProvider.overrideWithValue(&controller)});
    // The old code is stored before the second controller is built on the same preferences. The
    // inner scope then shows it as he.
    m_prefs->setString(LocaleController::kPreferenceKey, QStringLiteral("iw"));
    LocaleController withAlias(*m_prefs);
    {
        ProviderContainer scope(std::vector<Override>{localeControllerProvider.overrideWithValue(&withAlias)});
        LanguageScreenState state;
        state.attach(scope);
        EXPECT_TRUE(waitUntil([&] { return state.current() == QStringLiteral("he"); }));
    }
    // With the stored code removed there is no choice left, and the first controller, built before
    // that code was written, shows en.
    m_prefs->remove(LocaleController::kPreferenceKey);
    LanguageScreenState state;
    state.attach(c());
    EXPECT_TRUE(waitUntil([&] { return state.current() == QStringLiteral("en"); }));
    state.choose(QStringLiteral("fr"));
    EXPECT_TRUE(waitUntil([&] { return state.current() == QStringLiteral("fr"); }));
    // The choice has to arrive in three places: the state shown above, the controller and the
    // stored preference.
    EXPECT_EQ(controller.language(), QStringLiteral("fr"));
    EXPECT_EQ(m_prefs->getString(LocaleController::kPreferenceKey), QStringLiteral("fr"));
}

TEST_F(SettingsPagesTest, TreeLinesFallBackWithoutProfileOrPlaylist)
{
    SettingsTreeState tree;
    tree.attach(c());
    // Both providers must have finished loading. Otherwise the fallback texts could be those of a
    // scope still loading, and not of one without a profile or playlist.
    ASSERT_TRUE(waitUntil([&] { return !c().read(currentProfileProvider).isLoading() && !c().read(activePlaylistProvider).isLoading(); }));
    EXPECT_EQ(tree.contentSubtitle(), QStringLiteral("Playlists, catalogue, categories, groups"));
    EXPECT_EQ(tree.playlistsSubtitle(), QStringLiteral("None active"));
    EXPECT_EQ(tree.deviceNameTitle(), QStringLiteral("Name this device"));
    EXPECT_EQ(tree.deviceNameSubtitle(), QStringLiteral("Not set — other rooms see the model name"));
    EXPECT_EQ(tree.friendRequests(), 0);
    EXPECT_TRUE(waitUntil([&] { return tree.themeName() == ZelvoColors::active().name; }));

    // A name saved elsewhere shows without leaving the page.
    int changes = 0;
    QObject::connect(&tree, &SettingsTreeState::changed, [&] { ++changes; });
    MyDeviceName::set(QStringLiteral("Den"));
    // No wait is used, so the signal has to come during set. How often it comes is left open.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(tree.deviceNameSubtitle(), QStringLiteral("Den"));

    // One active playlist is enough to change two lines: the content row and the playlists row
    // both show its name.
    addRow(QStringLiteral("Home"), true, 0);
    EXPECT_TRUE(waitUntil([&] { return tree.contentSubtitle() == QStringLiteral("Home"); }));
    EXPECT_EQ(tree.playlistsSubtitle(), QStringLiteral("Home"));

    // The switches of the appearance group flip and say so.
    const QString clock = tree.clockSubtitle();
    // The clock is compared with its own starting text, so this part does not depend on which
    // format is the default. The temperature and keyboard lines below do fix their defaults.
    tree.toggleClock();
    EXPECT_TRUE(waitUntil([&] { return tree.clockSubtitle() != clock; }));
    tree.toggleClock();
    EXPECT_TRUE(waitUntil([&] { return tree.clockSubtitle() == clock; }));
    EXPECT_EQ(tree.temperatureSubtitle(), QStringLiteral("Celsius (°C)"));
    tree.toggleTemperature();
    EXPECT_TRUE(waitUntil([&] { return tree.temperatureSubtitle() == QStringLiteral("Fahrenheit (°F)"); }));
    EXPECT_EQ(tree.keyboardSubtitle(), QStringLiteral("Your device's own keyboard"));
    tree.toggleKeyboard();
    EXPECT_TRUE(waitUntil([&] { return tree.keyboardSubtitle() == QStringLiteral("ZelvoView keyboard (made for a remote)"); }));
}

TEST(SettingsTree, ParentalLineByProfile)
{
    Profile kid{};
    kid.isKid = true;
    Profile grown{};
    // Without a profile the key is empty, which is a third case and not the same as an adult
    // profile.
    EXPECT_EQ(settingsParentalSubtitleKey(std::nullopt), QString());
    EXPECT_EQ(settingsParentalSubtitleKey(kid), QStringLiteral("parental_kid_blocked"));
    EXPECT_EQ(settingsParentalSubtitleKey(grown), QStringLiteral("parental_adult_pin_protected"));
}

} // namespace
} // namespace zv::test
