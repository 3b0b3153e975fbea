/*
 * Checks the choice of playlist for a question about a line: a preferred id that is in the list
 * wins, then the active one, then the first.
 */
#include "state/line_identity.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(LineIdentity, TheQuestionGoesToThePreferredElseTheActiveElseTheFirstPlaylist)
{
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    // With no playlists there is nothing to ask about, even though an active and a preferred id
    // are given.
    EXPECT_EQ(playlistToAskAbout(QStringLiteral("b"), {}, QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(playlistToAskAbout(QStringLiteral("b"), ab, QStringLiteral("c")), std::optional<QString>(QStringLiteral("b")));
    // The preferred id is trimmed before it is looked up, and it beats the active "b".
    EXPECT_EQ(playlistToAskAbout(QStringLiteral("b"), ab, QStringLiteral("  a ")), std::optional<QString>(QStringLiteral("a")));
    EXPECT_EQ(playlistToAskAbout(std::nullopt, ab, std::nullopt), std::optional<QString>(QStringLiteral("a")));
}
