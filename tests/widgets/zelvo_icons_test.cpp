/*
 * Checks that icon names turn into glyphs the loaded icon font can draw. One helper reads the font
 * package's own list of names and code points; others gather the names in use from the QML
 * resources, the top bar's tabs, the keyboard, avatars, channel genres and playlists. The tests
 * then hold both collections against what ZelvoIcons returns, name by name.
 */
#include "widgets/zelvo_icons.h"

#include "core/theme/app_fonts.h"
#include "state/playlist_style.h"
#include "widgets/channel_genre_icon.h"
#include "widgets/profile_avatar.h"
#include "widgets/tv_keyboard_controller.h"
#include "widgets/zelvo_top_nav.h"

#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// The names and code points of the icon font, as its package lists them.
QHash<QString, char32_t> packageCodepoints()
{
    QFile file(QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"));
    QHash<QString, char32_t> out;
    // An unreadable list gives an empty hash, which the size check in the calling test turns into
    // a clear failure.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // The whole file is matched as one text, so the multiline option is what lets ^ and $ hold at
    // each line. A line `"abc": e1f0,` gives the name abc and the code point 0xe1f0.
    static const QRegularExpression entry(QStringLiteral(R"re(^\s*"([a-z0-9_]+)": ([0-9a-f]{4,5}),?$)re"),
                                          QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out.insert(m.captured(1), m.captured(2).toUInt(nullptr, 16));
    }
    return out;
}

// Counts code points and not QChars, since one above U+FFFF takes two QChars. Zero means the glyph
// is empty or holds several code points.
char32_t onlyCodepoint(const QString &glyph)
{
    const QList<uint> ucs4 = glyph.toUcs4();
    return ucs4.size() == 1 ? ucs4.first() : 0;
}

// Icon names written in the module's QML: every `icon:` value, and `name:` values of a
// ZelvoIcon (the nearest less indented line that opens a block).
QStringList namesInModuleQml()
{
    // Captures the indent, the property and the rest of its line. Only that rest is searched for
    // literals, so a name is found only when it stands on the same line as its property.
    static const QRegularExpression binding(QStringLiteral(R"re(^(\s*)(name|icon):(.*)$)re"));
    static const QRegularExpression literal(QStringLiteral(R"re("([^"]*)")re"));
    // The line must hold nothing but the type and its brace: `Item {` counts as an opener, `icon:
    // Item {` does not.
    static const QRegularExpression opener(QStringLiteral(R"re(^(\s*)([A-Za-z.]+)\s*\{\s*$)re"));
    QStringList names;
    for (QDirIterator it(QStringLiteral(":/qt/qml/ZelvoView"), {QStringLiteral("*.qml")}, QDir::Files); it.hasNext();) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const auto m = binding.match(lines[i]);
            if (!m.hasMatch())
                continue;
            if (m.captured(2) == u"name") {
                const qsizetype indent = m.capturedLength(1);
                QString owner;
                // Blocks at the same or a deeper indent are siblings or their contents and are
                // passed over. For a name at indent 8, an `Item {` at 8 is skipped and a
                // `ZelvoIcon {` at 4 becomes the owner.
                for (qsizetype j = i - 1; j >= 0 && owner.isEmpty(); --j) {
                    const auto o = opener.match(lines[j]);
                    if (o.hasMatch() && o.capturedLength(1) < indent)
                        owner = o.captured(2);
                }
                if (owner != u"ZelvoIcon")
                    continue;
            }
            // "" is no icon (it draws nothing), as in `icon: isNew ? "add" : ""`.
            for (auto lit = literal.globalMatch(m.captured(3)); lit.hasNext();)
                if (const QString name = lit.next().captured(1); !name.isEmpty())
                    names.append(name);
        }
    }
    return names;
}

// Every icon name the kit and its screens hand to ZelvoIcon.
QStringList namesTheKitUses()
{
    QStringList names = namesInModuleQml();
    for (const QVariant &tab : ZelvoTopNavController::tabs()) {
        // A tab that lacks one of these keys adds an empty name, which later fails the glyph check
        // instead of going unnoticed.
        names.append(tab.toMap().value(QStringLiteral("icon")).toString());
        names.append(tab.toMap().value(QStringLiteral("filledIcon")).toString());
    }
    for (bool numeric : {false, true}) {
        // A new controller for each mode, so the label set at the end of one pass does not reach
        // the next.
        TvKeyboardController keyboard;
        keyboard.setNumeric(numeric);
        // The layout is read before each switch, so the first pass sees the starting layer and the
        // second the one after it.
        for (int layer = 0; layer < 2; ++layer) {
            for (const auto &row : keyboard.layout())
                for (const auto &key : row.keys)
                    if (!key.icon.isEmpty())
                        names.append(key.icon);
            keyboard.switchLayer();
        }
        names.append(keyboard.previewIcon());
        // The preview icon is taken in three states: as made, obscured, and labelled. Obscuring is
        // turned off before the label is set, so the last two do not mix.
        keyboard.setObscure(true);
        names.append(keyboard.previewIcon());
        keyboard.setObscure(false);
        keyboard.setLabel(QStringLiteral("Name"));
        names.append(keyboard.previewIcon());
    }
    for (const QString &key : AvatarToken::iconKeys())
        names.append(AvatarToken::materialIconOf(key));
    names.append(ProfileAvatarStyle::iconOf(AvatarToken::letterFor(QStringLiteral("Sam"), 0)));
    for (const ChannelGenreGroup &group : channelGenreGroups())
        names.append(group.icons);
    names.append(channelGenreIconChoices(QString()));
    names.append(playlistIconChoices);
    // The sources may share names; keeping one of each reports a bad name once.
    names.removeDuplicates();
    return names;
}

TEST(ZelvoIcons, DrawWithTheLoadedIconFamily)
{
    ASSERT_TRUE(loadAppFonts().contains(kIconFontFamily));
    EXPECT_TRUE(ZelvoIcons::hasIconFont());
    EXPECT_EQ(ZelvoIcons::family(), kIconFontFamily);
}

TEST(ZelvoIcons, EveryKnownNameIsItsCodepointInTheIconFont)
{
    const QHash<QString, char32_t> codepoints = packageCodepoints();
    // Stops here when the list is missing or no longer fits the pattern, since each lookup below
    // would then fail and hide the cause.
    ASSERT_GT(codepoints.size(), 2000) << "the icon font's codepoints file is missing";
    const QFontMetrics metrics{QFont(ZelvoIcons::family())};
    for (const QString &name : ZelvoIcons::names()) {
        SCOPED_TRACE(name.toStdString());
        // Flutter's "_outlined" names have no entry; the font's one (filled) style draws them.
        // Flutter spells the font's "4k" as "four_k".
        QString listed = name == u"four_k" ? QStringLiteral("4k") : name;
        // The suffix is cut only when the full name is not listed, so a listed name keeps its own
        // entry. "settings_outlined" can become "settings", while "error_outline" lacks the final
        // d and stays whole.
        if (!codepoints.contains(listed) && listed.endsWith(u"_outlined"))
            listed.chop(int(qstrlen("_outlined")));
        // Must hold before the comparison, because value() gives 0 for a name that is not in the
        // hash.
        ASSERT_TRUE(codepoints.contains(listed));
        const char32_t codepoint = onlyCodepoint(ZelvoIcons::glyph(name));
        EXPECT_EQ(codepoint, codepoints.value(listed));
        EXPECT_TRUE(metrics.inFontUcs4(codepoint));
    }
}

TEST(ZelvoIcons, EveryNameTheKitUsesHasAGlyphInTheIconFont)
{
    const QStringList used = namesTheKitUses();
    // The collection reaches each source: the module's QML, the tabs, the keyboard, avatars,
    // the live tiles' genre icons and the playlist icons.
    for (const char *name : {"error_outline", "settings_outlined", "home_outlined", "keyboard_capslock", "pin", "rocket_launch", "person", "sports_handball", "connected_tv", "looks_one"})
        EXPECT_TRUE(used.contains(QLatin1String(name))) << name;

    const QFontMetrics metrics{QFont(ZelvoIcons::family())};
    const QStringList known = ZelvoIcons::names();
    for (const QString &name : used) {
        SCOPED_TRACE(name.toStdString());
        // Needed beside the glyph check: an unknown name still gets a bullet, which is a single
        // code point and could pass if the font has it.
        EXPECT_TRUE(known.contains(name));
        const char32_t codepoint = onlyCodepoint(ZelvoIcons::glyph(name));
        // Zero is onlyCodepoint's answer for no single code point, so it is ruled out before the
        // font is asked.
        EXPECT_TRUE(codepoint != 0 && metrics.inFontUcs4(codepoint));
    }
}

TEST(ZelvoIcons, UnknownNamesShowADotAndNoNameShowsNothing)
{
    EXPECT_EQ(ZelvoIcons::glyph(QStringLiteral("no_such_icon")), QStringLiteral("\u2022"));
    EXPECT_TRUE(ZelvoIcons::glyph(QString()).isEmpty());
}

} // namespace
} // namespace zv::test
