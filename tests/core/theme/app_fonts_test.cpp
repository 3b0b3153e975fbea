#include "core/theme/app_fonts.h"

#include "core/theme/zelvo_type.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>

namespace zv::test {
namespace {

TEST(AppFonts, LoadTheIconFamilyOncePerProcess)
{
    const QStringList loaded = loadAppFonts();
    EXPECT_TRUE(loaded.contains(kIconFontFamily)) << loaded.join(u", ").toStdString();
    EXPECT_TRUE(QFontDatabase::families().contains(kIconFontFamily));
    // The family resolves to the font itself, not to a substitute fontconfig offers for it.
    EXPECT_EQ(QFontInfo(QFont(kIconFontFamily)).family(), kIconFontFamily);
    // Another engine's start-up answers the same without loading anything again.
    EXPECT_EQ(loadAppFonts(), loaded);
}

// What Qt draws for `text` in `font`: the glyph indexes over the fonts its fallback chose.
// Index 0 is the missing-glyph box.
QList<quint32> shape(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

std::string glyphList(const QList<quint32> &glyphs)
{
    std::string out;
    for (quint32 g : glyphs)
        out += (out.empty() ? "" : " ") + std::to_string(g);
    return out;
}

struct ChannelName
{
    const char *script;
    const char *text;
};

// Provider channel names as they arrive, one per script the installed fonts must cover.
constexpr ChannelName kChannelNames[] = {
    {"Latin", "Télé-Québec HD"},
    {"Greek", "ΕΡΤ1 Ειδήσεις"},
    {"Cyrillic", "Первый канал"},
    {"Arabic", "الجزيرة"},
    {"Hebrew", "כאן 11"},
    {"Devanagari", "आज तक"},
    {"Bengali", "সময় টিভি"},
    {"Thai", "ไทยพีบีเอส"},
    {"Japanese", "日本テレビ"},
    {"Chinese", "中央电视台"},
    {"Korean", "한국방송"},
};

TEST(AppFonts, ChannelNamesInEveryScriptDrawRealGlyphsInTheBodyFont)
{
    const QFont body = ZelvoType::bodyMedium().font();

    // The check itself: an unassigned code point, which no font carries, comes out as the box.
    const char32_t unassigned = 0x0378;
    const QList<quint32> box = shape(QString::fromUcs4(&unassigned, 1), body);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(box.contains(0u));

    for (const ChannelName &name : kChannelNames) {
        const QList<quint32> glyphs = shape(QString::fromUtf8(name.text), body);
        SCOPED_TRACE(name.script);
        EXPECT_FALSE(glyphs.isEmpty());
        EXPECT_FALSE(glyphs.contains(0u)) << name.text << " draws glyphs " << glyphList(glyphs);
    }
}

} // namespace
} // namespace zv::test
