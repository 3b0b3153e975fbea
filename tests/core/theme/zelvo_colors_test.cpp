/*
 * Checks the built-in palettes, the process-wide active palette and the layers that draw on it:
 * the stored choice, the provider that changes it, the text styles, the application theme data and
 * the QML singleton. Tests switch the palette through ZelvoColors::setActive or the choice
 * notifier, then read it back through another layer, so a palette left over from an earlier test
 * would change their results. Choices are saved through a PreferencesStore on a JSON file in a
 * temporary directory made for each test. Expected colours are literal values, so editing a
 * palette listed here means editing its numbers here too.
 */
#include "core/theme/zelvo_colors.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/theme/theme_choice_notifier.h"
#include "core/theme/zelvo_theme.h"
#include "core/theme/zelvo_type.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace zv::test {
namespace {

// The active palette is process-wide; every test starts and ends on the default.
class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZelvoColors::setActive(ZelvoColors::palettes().first());
        // A fatal failure here ends SetUp before the store is built, and GoogleTest then skips the
        // test body, so no test meets a null m_store.
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
    }
    void TearDown() override { ZelvoColors::setActive(ZelvoColors::palettes().first()); }

    // Declared before the store because members are destroyed in reverse order: the store goes
    // first, and only then is the directory with prefs.json removed.
    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> m_store;
};

TEST_F(ThemeTest, BuiltInPalettesKeepThePickerOrderAndTheirColours)
{
    const auto &all = ZelvoColors::palettes();
    ASSERT_EQ(all.size(), 40);
    // A set folds duplicates, so 40 entries after 40 inserts prove that no two palettes share an
    // id.
    std::set<QString> ids;
    for (const ZelvoPalette &p : all) {
        ids.insert(p.id);
        EXPECT_EQ(p.textPrimary, QColor(Qt::white)) << p.id.toStdString();
    }
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_EQ(all.first().id, "navy");
    EXPECT_EQ(all.last().id, "baydusk");

    struct Row
    {
        // Position in palettes(), which is also the picker order: inserting or moving a palette
        // shifts the rows after it.
        int index;
        const char *id;
        const char *name;
        // Colours are 0xAARRGGBB, the form QColor::rgba() returns, so the comparison covers the
        // alpha byte as well.
        QRgb bgPrimary;
        QRgb accent;
        QRgb onAccent;
        const char *backdrop;
    };
    const Row rows[] = {
        {0, "navy", "Midnight Blue", 0xFF060F1A, 0xFF0064D2, 0xFFFFFFFF, ""},
        {2, "black", "True Black", 0xFF000000, 0xFFFFFFFF, 0xFF000000, ""},
        {4, "spacebg", "Deep Space", 0xFF05060F, 0xFF626FC9, 0xFFFFFFFF, "assets/themes/bg_space.webp"},
        {15, "mono", "Mono", 0xFF000000, 0xFFEDEDED, 0xFF000000, ""},
        {21, "pitch", "Floodlights", 0xFF070E10, 0xFF3D7D94, 0xFFFFFFFF, "assets/themes/bg_pitch.webp"},
        {39, "baydusk", "Bay Dusk", 0xFF070B10, 0xFF986C15, 0xFFFFFFFF, "assets/themes/bg_baydusk.webp"},
    };
    for (const Row &row : rows) {
        const ZelvoPalette &p = all.at(row.index);
        SCOPED_TRACE(row.id);
        EXPECT_EQ(p.id, row.id);
        EXPECT_EQ(p.name, row.name);
        EXPECT_EQ(p.bgPrimary.rgba(), row.bgPrimary);
        EXPECT_EQ(p.accent.rgba(), row.accent);
        EXPECT_EQ(p.onAccent.rgba(), row.onAccent);
        EXPECT_EQ(p.backgroundImage, row.backdrop);
    }
}

TEST_F(ThemeTest, LookupIsExactElseTheFirstPalette)
{
    // "Mono" differs from a real id only in its capital letter and still gets the first palette,
    // so the match is case-sensitive.
    const struct
    {
        QString id;
        const char *expected;
    } cases[] = {
        {QStringLiteral("mono"), "mono"},
        {QStringLiteral("Mono"), "navy"},
        {QStringLiteral("neon"), "neon"},
        {QString(), "navy"},
        {QStringLiteral("no-such-theme"), "navy"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZelvoColors::byId(c.id).id, c.expected) << c.id.toStdString();
}

TEST_F(ThemeTest, StartUpLoadsTheStoredChoiceAndFallsBackToTheFirst)
{
    // The cases share one store and each prepares the preference its own way. The damaged one
    // leaves the integer 7 under the key where a palette id is expected.
    const struct
    {
        const char *what;
        std::function<void(PreferencesStore &)> store;
        const char *expected;
    } cases[] = {
        {"nothing stored", [](PreferencesStore &) {}, "navy"},
        {"a known id", [](PreferencesStore &s) { s.setString(kThemeIdPreference, QStringLiteral("teal")); }, "teal"},
        {"an unknown id", [](PreferencesStore &s) { s.setString(kThemeIdPreference, QStringLiteral("Teal")); }, "navy"},
        {"a damaged value", [](PreferencesStore &s) { s.setInt(kThemeIdPreference, 7); }, "navy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Start from a palette that no case expects. Otherwise a load that forgot to set the
        // active palette would still pass wherever navy is the answer.
        ZelvoColors::setActive(ZelvoColors::byId(QStringLiteral("crimson")));
        m_store->remove(kThemeIdPreference);
        c.store(*m_store);
        EXPECT_EQ(loadThemeChoice(*m_store).id, c.expected);
        EXPECT_EQ(ZelvoColors::active().id, c.expected);
    }
}

TEST_F(ThemeTest, ChoosingAPaletteSwitchesAnnouncesAndRemembersIt)
{
    // The override builds the notifier on this test's store, so the choice can be read back from
    // m_store below.
    ProviderContainer container({themeChoiceProvider.overrideWith([this](Ref &) { return std::make_unique<ThemeChoiceNotifier>(*m_store); })});
    EXPECT_EQ(container.read(themeChoiceProvider).id, "navy");

    // The provider has already been read once, so creating its notifier is not part of these
    // counts.
    int announced = 0;
    auto subscription = container.listen(themeChoiceProvider, [&](const ZelvoPalette *, const ZelvoPalette &) { ++announced; });
    QSignalSpy activeChanges(&ZelvoColors::changes(), &ZelvoColorsSignals::activeChanged);

    // One set() has to reach five places: the provider's listeners, the activeChanged signal, the
    // provider's state, the active palette and the stored preference.
    container.read(themeChoiceProvider.notifier()).set(ZelvoColors::byId(QStringLiteral("forest")));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(activeChanges.count(), 1);
    EXPECT_EQ(container.read(themeChoiceProvider).id, "forest");
    EXPECT_EQ(ZelvoColors::active().id, "forest");
    EXPECT_EQ(m_store->getString(kThemeIdPreference), QStringLiteral("forest"));

    // The same palette again: nothing is written and nobody is told.
    QSignalSpy writes(m_store.get(), &PreferencesStore::changed);
    container.read(themeChoiceProvider.notifier()).set(ZelvoColors::byId(QStringLiteral("forest")));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(activeChanges.count(), 1);
    EXPECT_EQ(writes.count(), 0);
}

TEST_F(ThemeTest, NewChoiceHolderStartsFromTheActivePalette)
{
    // Nothing is stored in this test, so a notifier that took its first state from the preferences
    // would answer navy instead of rose.
    ZelvoColors::setActive(ZelvoColors::byId(QStringLiteral("rose")));
    ProviderContainer container({themeChoiceProvider.overrideWith([this](Ref &) { return std::make_unique<ThemeChoiceNotifier>(*m_store); })});
    EXPECT_EQ(container.read(themeChoiceProvider).id, "rose");
}

TEST_F(ThemeTest, BodyStylesFollowThePaletteTitlesStayWhite)
{
    const QColor navyBody = ZelvoType::bodyMedium().color;
    EXPECT_EQ(navyBody.rgba(), 0xFFC5D1E0);
    // Styles take their colour from the palette active at the time of the call, so they are
    // fetched again after the switch.
    ZelvoColors::setActive(ZelvoColors::byId(QStringLiteral("crimson")));
    EXPECT_EQ(ZelvoType::bodyMedium().color.rgba(), 0xFFE4CBCF);
    EXPECT_EQ(ZelvoType::bodyLarge().color.rgba(), 0xFFE4CBCF);
    EXPECT_EQ(ZelvoType::bodySmall().color.rgba(), 0xFFE4CBCF);
    EXPECT_EQ(ZelvoType::titleMedium().color, QColor(Qt::white));
    EXPECT_EQ(ZelvoType::displayLarge().color, QColor(Qt::white));
}

TEST_F(ThemeTest, TextStylesCarryTheirSizesWeightsAndLineHeights)
{
    const struct
    {
        const char *name;
        ZelvoTextStyle style;
        qreal size;
        int weight;
        qreal lineHeightPx;
        QString family;
    } rows[] = {
        {"displayLarge", ZelvoType::displayLarge(), 32, 800, 40, ZelvoType::manropeFamily()},
        {"displayMedium", ZelvoType::displayMedium(), 24, 700, 32, ZelvoType::manropeFamily()},
        {"displaySmall", ZelvoType::displaySmall(), 18, 700, 24, ZelvoType::manropeFamily()},
        {"titleLarge", ZelvoType::titleLarge(), 16, 600, 24, ZelvoType::interFamily()},
        {"titleMedium", ZelvoType::titleMedium(), 14, 600, 20, ZelvoType::interFamily()},
        {"bodyLarge", ZelvoType::bodyLarge(), 16, 400, 24, ZelvoType::interFamily()},
        {"bodyMedium", ZelvoType::bodyMedium(), 14, 400, 20, ZelvoType::interFamily()},
        {"bodySmall", ZelvoType::bodySmall(), 12, 500, 16, ZelvoType::interFamily()},
        {"labelSmall", ZelvoType::labelSmall(), 11, 600, 16, ZelvoType::interFamily()},
        {"mono", ZelvoType::mono(), 12, 400, 16, ZelvoType::monoFamily()},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.style.pixelSize, r.size);
        EXPECT_EQ(r.style.weight, r.weight);
        // lineHeight is a factor of the pixel size, not a pixel count: displayLarge has 32 px text
        // on 40 px lines, a factor of 1.25. For labelSmall the factor is 16/11, which has no exact
        // binary form, hence the tolerance.
        EXPECT_NEAR(r.style.pixelSize * r.style.lineHeight, r.lineHeightPx, 1e-9);
        EXPECT_EQ(r.style.family, r.family);
        // Two empty names would pass the comparison above, so emptiness is ruled out separately.
        EXPECT_FALSE(r.style.family.isEmpty());
    }
    EXPECT_EQ(ZelvoType::labelSmall().letterSpacing, 0.5);
    EXPECT_EQ(ZelvoType::textTheme().size(), 9);
    EXPECT_NE(ZelvoType::monoFamily(), QString());
}

TEST_F(ThemeTest, FamiliesFallBackWhenNotInstalled)
{
    EXPECT_EQ(ZelvoType::installedOr(QStringLiteral("No Such Family 123"), QStringLiteral("Fallback")), "Fallback");
}

TEST_F(ThemeTest, ApplicationThemeIsBuiltFromTheActivePalette)
{
    // In this palette accent is white and onAccent is black, so swapping the two in the theme
    // would show.
    ZelvoColors::setActive(ZelvoColors::byId(QStringLiteral("black")));
    const ZelvoThemeData t = ZelvoTheme::dark();
    const ZelvoPalette &p = ZelvoColors::active();
    EXPECT_EQ(t.primary, p.accent);
    EXPECT_EQ(t.onPrimary, p.onAccent);
    EXPECT_EQ(t.secondary, p.accentHover);
    // error and background are fixed colours: background stays 0xFF121212 although this palette's
    // bgPrimary is pure black. Only scaffoldBackground follows bgPrimary.
    EXPECT_EQ(t.error.rgba(), 0xFFE53935);
    EXPECT_EQ(t.background.rgba(), 0xFF121212);
    EXPECT_EQ(t.scaffoldBackground, p.bgPrimary);
    EXPECT_EQ(t.divider, p.bgTertiary);
    // The focus colour is the accent at about 30% opacity. rgb() reports full opacity whatever the
    // alpha is, so hue and alpha are checked apart, the latter with room for rounding such as
    // 77/255 = 0.302.
    EXPECT_EQ(t.focusColor.rgb(), p.accent.rgb());
    EXPECT_NEAR(t.focusColor.alphaF(), 0.30, 0.01);
    EXPECT_EQ(t.chipSecondaryLabel.color, p.onAccent);
    EXPECT_EQ(t.inputHint.color, p.textTertiary);
    EXPECT_EQ(t.navIndicator, p.accentMuted);
    EXPECT_EQ(t.buttonRadius, 24);
    EXPECT_EQ(t.buttonMinHeight, 48);
}

TEST_F(ThemeTest, QmlSingletonAnnouncesAPaletteSwitch)
{
    ZelvoTheme theme(nullptr);
    QSignalSpy changes(&theme, &ZelvoTheme::paletteChanged);
    ZelvoColors::setActive(ZelvoColors::byId(QStringLiteral("teal")));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(theme.accent().rgba(), 0xFF0F8481);
    // Setting the palette that is already active must not signal again, so the count stays at 1.
    ZelvoColors::setActive(ZelvoColors::byId(QStringLiteral("teal")));
    EXPECT_EQ(changes.count(), 1);
}

} // namespace
} // namespace zv::test
