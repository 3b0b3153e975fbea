#include "widgets/channel_avatar_style.h"
#include "widgets/channel_genre_icon.h"
#include "widgets/live_tv_tile.h"

#include <QImage>
#include <QPainter>
#include <QSet>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

const QStringList kTileSportsIcons = {
    "sports_soccer", "sports_basketball", "sports_football", "sports_tennis", "sports_cricket",
    "sports_volleyball", "sports_baseball", "sports_rugby", "sports_golf", "sports_hockey",
};
const QStringList kTileScreenIcons = {"live_tv", "tv", "connected_tv", "ondemand_video", "theaters", "public"};

TEST(ChannelGenreIcon, TheFirstGroupWithAKeywordInTheNameDecides)
{
    const struct
    {
        const char *name;
        QStringList icons;
    } cases[] = {
        // "sport" and "bein" are both keywords of the generic sport group.
        {"beIN Sports 1", kTileSportsIcons},
        // Motor sport comes before the generic sport group; the added space ends " f1 ".
        {"Sky Sports F1", {"sports_motorsports"}},
        {"Sky Sports News", kTileSportsIcons},
        // The added space lets " nba" match at the start.
        {"NBA TV", {"sports_basketball"}},
        {"WNBA", {"sports_basketball"}},
        {"CNN International", {"newspaper"}},
        {"Cartoon Network", {"toys"}},
        {"Nickelodeon", {"toys"}},
        {"Motorvision", {"sports_motorsports"}},
        {"Zoo Planet", {"pets"}},
        // " fm " at the end through the added space; the radio group comes before music.
        {"Hits 98.5 FM", {"radio"}},
        {"Jazz (98.5 FM)", {"radio"}},
        {"FM1 Rock", kTileScreenIcons},
        {"Holiday Homes", {"flight"}},
        {"Holidays", kTileScreenIcons},
        {"Gordon's Kitchen", {"restaurant"}},
        {"Gordon Live", kTileScreenIcons},
        {"HBO", {"local_movies"}},
        {"UK | BBC One", kTileScreenIcons},
        {"", kTileScreenIcons},
    };
    for (const auto &c : cases)
        EXPECT_EQ(channelGenreIconChoices(QString::fromUtf8(c.name)), c.icons) << c.name;
}

TEST(ChannelGenreIcon, FortyFiveGroupsOfLowerCaseKeywords)
{
    const auto &groups = channelGenreGroups();
    ASSERT_EQ(groups.size(), 45u);
    qsizetype keywords = 0;
    for (const ChannelGenreGroup &group : groups) {
        keywords += group.keywords.size();
        for (const QString &keyword : group.keywords)
            EXPECT_EQ(keyword, keyword.toLower());
    }
    // The restaurant group's twelve; the table carries no person's name.
    EXPECT_EQ(groups.at(20).icons, QStringList{"restaurant"});
    EXPECT_EQ(groups.at(20).keywords.size(), 12);
    EXPECT_EQ(keywords, 274);
    EXPECT_EQ(groups.at(19).icons, kTileSportsIcons);
}

TEST(ChannelGenreIcon, RandomPicksStayInTheirGroupAndVary)
{
    for (const char *name : {"Eurosport 2", "My Channel"}) {
        const QStringList choices = channelGenreIconChoices(QString::fromUtf8(name));
        QSet<QString> seen;
        for (int i = 0; i < 300; ++i) {
            const QString icon = channelGenreIcon(QString::fromUtf8(name));
            EXPECT_TRUE(choices.contains(icon)) << name << " " << icon.toStdString();
            seen.insert(icon);
        }
        // Not derived from the name: one name gets several icons.
        EXPECT_GT(seen.size(), 3) << name;
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(channelGenreIcon(QStringLiteral("Sky Sports F1")), "sports_motorsports");
}

TEST(LiveTvTileStyle, DropsALeadingTwoOrThreeLetterCodeBeforeADashOrABar)
{
    const struct
    {
        const char *name;
        const char *shown;
    } cases[] = {
        {"UK | BBC One", "BBC One"},
        {"USA- News 24", "News 24"},
        {"UK - Channel One", "Channel One"},
        {"US|News", "News"},
        {"ABC - Two", "Two"},
        {"uk|bbc", "bbc"},
        {"  UK  |  BBC One  ", "BBC One"},
        // Only the first prefix goes.
        {"UK | US | Show", "US | Show"},
        // Four letters, digits or a colon are no such prefix.
        {"ABCD - Two", "ABCD - Two"},
        {"U2 - Live", "U2 - Live"},
        {"FR: Sport", "FR: Sport"},
        {"  BBC One  ", "BBC One"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LiveTvTileStyle::displayName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown)) << c.name;
}

TEST(MotifDrift, TheSameNameAlwaysDriftsTheSameWay)
{
    // The hash covers every UTF-16 code unit, case and prefix included.
    EXPECT_EQ(ChannelAvatarStyle::nameHash(QString()), 0u);
    EXPECT_EQ(ChannelAvatarStyle::nameHash(QStringLiteral("A")), 65u);
    EXPECT_EQ(ChannelAvatarStyle::nameHash(QStringLiteral("ABC")), 64578u);
    EXPECT_NE(ChannelAvatarStyle::nameHash(QStringLiteral("abc")), ChannelAvatarStyle::nameHash(QStringLiteral("ABC")));

    // Pinned: the generator and the order of the draws are part of how a channel looks.
    const MotifDrift empty = motifDriftFor(QString());
    EXPECT_DOUBLE_EQ(empty.phase, 3.4482969340598713);
    EXPECT_DOUBLE_EQ(empty.ax, 1.8568923277780414);
    EXPECT_DOUBLE_EQ(empty.ay, 3.4430298395454884);
    EXPECT_DOUBLE_EQ(empty.rot, 0.12393566787242889);
    EXPECT_EQ(empty.periodMs, 7411);
    const MotifDrift bbc = motifDriftFor(QStringLiteral("BBC One"));
    EXPECT_DOUBLE_EQ(bbc.phase, 1.6731045473829396);
    EXPECT_EQ(bbc.periodMs, 5733);

    EXPECT_EQ(motifDriftFor(QStringLiteral("BBC One")), bbc);
    EXPECT_NE(motifDriftFor(QStringLiteral("UK | BBC One")), bbc);

    for (int i = 0; i < 500; ++i) {
        const QString name = QStringLiteral("Channel %1").arg(i);
        const MotifDrift d = motifDriftFor(name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_GE(d.phase, 0);
        EXPECT_LT(d.phase, 2 * std::numbers::pi);
        EXPECT_LE(std::abs(d.ax), 10);
        EXPECT_LE(std::abs(d.ay), 8);
        EXPECT_LE(std::abs(d.rot), 0.18);
        EXPECT_GE(d.periodMs, 5000);
        EXPECT_LE(d.periodMs, 8999);
    }
}

TEST(MovingMotif, SettlesOnceAndTracesAClosedEllipse)
{
    MovingMotif motif;
    motif.setName(QStringLiteral("Sky Sports F1"));
    motif.componentComplete();
    const MotifDrift drift = motifDriftFor(QStringLiteral("Sky Sports F1"));
    EXPECT_EQ(motif.icon(), "sports_motorsports");
    EXPECT_EQ(motif.drift(), drift);
    EXPECT_EQ(motif.periodMs(), drift.periodMs);

    // A later name keeps the icon and the drift of the first.
    motif.setName(QStringLiteral("CNN"));
    motif.settle();
    EXPECT_EQ(motif.icon(), "sports_motorsports");
    EXPECT_EQ(motif.drift(), drift);

    // Half a loop later the icon sits mirrored through the rest position and turned back; the
    // end of the loop meets its start; the widest shifts are the amplitudes.
    double widestX = 0;
    double widestY = 0;
    for (int step = 0; step < 200; ++step) {
        const double p = step / 400.0;
        motif.setProgress(p);
        const double x = motif.shiftX();
        const double y = motif.shiftY();
        const double turn = motif.turn();
        widestX = std::max(widestX, std::abs(x));
        widestY = std::max(widestY, std::abs(y));
        motif.setProgress(p + 0.5);
        EXPECT_NEAR(motif.shiftX(), -x, 1e-9);
        EXPECT_NEAR(motif.shiftY(), -y, 1e-9);
        EXPECT_NEAR(motif.turn(), -turn, 1e-9);
        EXPECT_NEAR(std::hypot(x / drift.ax, y / drift.ay), 1, 1e-9);
    }
    EXPECT_NEAR(widestX, std::abs(drift.ax), 0.01);
    EXPECT_NEAR(widestY, std::abs(drift.ay), 0.01);
    motif.setProgress(0);
    const double startX = motif.shiftX();
    motif.setProgress(1);
    EXPECT_NEAR(motif.shiftX(), startX, 1e-9);
    // The turn is given in degrees, at most the amplitude's.
    motif.setProgress(0.25 - drift.phase / (2 * std::numbers::pi));
    EXPECT_NEAR(motif.turn(), drift.rot * 180 / std::numbers::pi, 1e-9);
}

TEST(TvStand, ANeckAndACurvedFootInTheStandColour)
{
    const QSizeF box(100, 16);
    const QPainterPath shape = TvStand::shapeFor(box);
    const struct
    {
        QPointF at;
        bool inside;
    } points[] = {
        {{50, 2}, true},     // the neck's top
        {{50, 7}, true},     // its bottom
        {{41, 2}, false},    // beside the neck
        {{50, 10}, false},   // between neck and foot
        {{50, 14}, true},    // the foot's middle
        {{12, 15.8}, true},  // toward its left tip
        {{3, 15.5}, false},  // past its tip
        {{20, 10}, false},   // above its flank
    };
    for (const auto &p : points)
        EXPECT_EQ(shape.contains(p.at), p.inside) << p.at.x() << "," << p.at.y();

    TvStand stand;
    stand.setSize(box);
    EXPECT_EQ(stand.color(), QColor(0x26, 0x2B, 0x31));
    stand.setColor(Qt::white);
    QImage image(100, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        stand.paint(&painter);
    }
    EXPECT_EQ(image.pixelColor(50, 3), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 14), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 10).alpha(), 0);
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
}

} // namespace
} // namespace zv::test
