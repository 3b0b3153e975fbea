/*
 * Checks how text is cut to a length limit without splitting a surrogate pair, for a whole text,
 * for appending and for an edit in the middle. A helper scans the results for half pairs, next to
 * the comparison with the expected text.
 */
#include "widgets/text_limit.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// One visible character, but two UTF-16 units, and limits count units.
const QString kFace = QString::fromUtf8("\U0001F600");

// True if a high half has no low half right after it, or a low half no high half right before it;
// an empty string gives false.
bool hasLoneSurrogate(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && (i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate()))
            return true;
        if (s.at(i).isLowSurrogate() && (i == 0 || !s.at(i - 1).isHighSurrogate()))
            return true;
    }
    return false;
}

TEST(TextLimit, FitCutsOnCharacterBoundaries)
{
    struct Case { const char *name; QString text; int max; QString expected; };
    const Case cases[] = {
        {"fits", "abcd", 4, "abcd"},
        {"cut", "abcdef", 4, "abcd"},
        {"no limit", "abcdef", 0, "abcdef"},
        {"negative is no limit", "abcdef", -1, "abcdef"},
        {"pair across the limit is dropped whole", "abc" + kFace, 4, "abc"},
        {"pair inside the limit is kept", "ab" + kFace + "c", 4, "ab" + kFace},
        {"pairs only", kFace + kFace, 3, kFace},
        {"one unit for a pair", kFace, 1, ""},
    };
    for (const Case &c : cases) {
        const QString got = TextLimit::fit(c.text, c.max);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_FALSE(hasLoneSurrogate(got)) << c.name;
    }
    EXPECT_EQ(TextLimit::append("abc", "defg", 4), "abcd");
    EXPECT_EQ(TextLimit::append("abcd", "e", 4), "abcd");
    EXPECT_EQ(TextLimit::append("abc", kFace, 4), "abc");
}

TEST(TextLimit, FitEditCutsOnlyWhatWasInserted)
{
    // The part between the common start and the common end counts as inserted: from "ab" to
    // "aXYZb" that is XYZ, the limit 4 leaves room for two units, and the cursor lands behind the
    // Y at 3. A removal inserts nothing, so its five units stay despite the limit of 4.
    struct Case { const char *name; QString before; QString after; int max; QString expected; int cursor; };
    const Case cases[] = {
        {"paste at the end", "abc", "abcdefg", 4, "abcd", 4},
        {"paste in the middle keeps the tail", "ab", "aXYZb", 4, "aXYb", 3},
        {"paste over a selection", "abcd", "aXYZWd", 5, "aXYZd", 4},
        {"emoji pasted at the end does not fit", "abc", "abc" + kFace, 4, "abc", 3},
        {"emoji in the middle", "ab", "a" + kFace + kFace + "b", 4, "a" + kFace + "b", 3},
        {"edit that fits", "ab", "abc", 4, "abc", 3},
        {"removal", "abcdef", "abcde", 4, "abcde", 5},
        {"no limit", "a", "abcdef", 0, "abcdef", 6},
        // The common start ends inside a pair: the whole pair counts as inserted.
        {"shared high surrogate", QString::fromUtf8("a\U0001F600"), QString::fromUtf8("a\U0001F601\U0001F600"), 3,
         QString::fromUtf8("a\U0001F600"), 1},
    };
    for (const Case &c : cases) {
        const TextLimit::Edit got = TextLimit::fitEdit(c.before, c.after, c.max);
        EXPECT_EQ(got.text, c.expected) << c.name;
        EXPECT_EQ(got.cursor, c.cursor) << c.name;
        EXPECT_FALSE(hasLoneSurrogate(got.text)) << c.name;
    }
}

} // namespace
} // namespace zv
