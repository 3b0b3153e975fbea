/*
 * Checks what is sent when a channel, film or series is shared: the extra details, the programme
 * snapshot, the logo address and the refusal of adult content. Two helpers build a channel and a
 * programme, which the tests pass through the shareableFrom functions or straight to epgSnapshot.
 * Where a whole map is compared, an unexpected key fails the test as much as a missing one. Only
 * the adult check needs the application scope, so the rest are plain tests.
 */
#include "features/friends/friends_routes.h"

#include "state/app_scope_fixture.h"

#include <QJsonObject>

namespace zv::test {
namespace {

// The stream id and name are fixed, so tests can expect "501". An empty icon leaves the field
// unset rather than set to an empty string.
LiveChannel shareChannel(std::optional<QString> epgId, std::optional<QString> categoryId, const QString &icon = {})
{
    LiveChannel::Fields fields;
    fields.streamId = QStringLiteral("501");
    fields.name = QStringLiteral("Alpha News");
    fields.epgChannelId = std::move(epgId);
    fields.categoryId = std::move(categoryId);
    if (!icon.isEmpty())
        fields.streamIcon = icon;
    return LiveChannel(fields);
}

// Built through the JSON reader, so the times pass through the same text parsing as guide data.
// The defaults give one hour from noon, which the tests expect to be read as UTC.
EpgProgramme shareProgramme(const QString &title, const QString &start = QStringLiteral("2026-03-01 12:00:00"),
                            const QString &end = QStringLiteral("2026-03-01 13:00:00"))
{
    return EpgProgramme::fromShortEpgJson(QJsonObject{{QStringLiteral("title"), title},
                                                      {QStringLiteral("start"), start},
                                                      {QStringLiteral("end"), end}});
}

// An empty guide id counts as none and its key is left out, whereas the adult flag is sent even
// when false.
TEST(ShareContent, AChannelWithoutGuideIdOrProgrammeSendsOnlyItsAdultFlagAndCategory)
{
    const QVariantMap withCategory = shareableFromChannel(shareChannel(QString(), QStringLiteral("7"))).extra;
    EXPECT_EQ(withCategory, (QVariantMap{{QStringLiteral("isAdult"), false}, {QStringLiteral("categoryId"), QStringLiteral("7")}}));
    const QVariantMap bare = shareableFromChannel(shareChannel(std::nullopt, std::nullopt)).extra;
    EXPECT_EQ(bare, (QVariantMap{{QStringLiteral("isAdult"), false}}));
}

TEST(ShareContent, AChannelCarriesItsGuideIdAndTheProgrammeOnAir)
{
    const ShareableContent content =
        shareableFromChannel(shareChannel(QStringLiteral("alpha.uk"), std::nullopt), shareProgramme(QStringLiteral("  The News  ")));
    EXPECT_EQ(content.kind, QStringLiteral("channel"));
    EXPECT_EQ(content.refId, QStringLiteral("501"));
    EXPECT_EQ(content.extra.value(QStringLiteral("epgId")), QStringLiteral("alpha.uk"));
    EXPECT_EQ(content.extra.value(QStringLiteral("progTitle")), QStringLiteral("The News"));
    const qint64 noon = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    EXPECT_EQ(content.extra.value(QStringLiteral("progStart")).toLongLong(), noon);
    // The default programme ends at 13:00, 3600 seconds after noon.
    EXPECT_EQ(content.extra.value(QStringLiteral("progEnd")).toLongLong(), noon + 3600);
}

struct SnapshotCase
{
    const char *name;
    QString title;
    QString start;
    // None: no programme keys at all.
    std::optional<QString> sentTitle;
    // Seconds after 12:00:00 UTC on the programme's day; 0 expects noon exactly.
    qint64 sentStartFromNoon = 0;
};

class ShareSnapshot : public ::testing::TestWithParam<SnapshotCase>
{
};

TEST_P(ShareSnapshot, TheProgrammeGoesOutTrimmedCutAndInWholeSeconds)
{
    const SnapshotCase &t = GetParam();
    const QVariantMap snapshot = epgSnapshot(shareProgramme(t.title, t.start));
    // A blank title drops the whole snapshot, times included, although the start is valid.
    if (!t.sentTitle) {
        EXPECT_TRUE(snapshot.isEmpty());
        return;
    }
    EXPECT_EQ(snapshot.value(QStringLiteral("progTitle")).toString(), *t.sentTitle);
    const qint64 noon = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    EXPECT_EQ(snapshot.value(QStringLiteral("progStart")).toLongLong(), noon + t.sentStartFromNoon);
    // toLongLong() would also convert a double or a numeric string, so the stored type is checked
    // on its own.
    EXPECT_EQ(snapshot.value(QStringLiteral("progStart")).typeId(), QMetaType::LongLong);
}

// One character of four UTF-8 bytes, which QString stores as two UTF-16 units, so it adds 2 to a
// length.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareSnapshot,
    ::testing::Values(
        SnapshotCase{"blank_title", QStringLiteral("   "), QStringLiteral("2026-03-01 12:00:00"), std::nullopt},
        SnapshotCase{"units_121", QString(121, u'a'), QStringLiteral("2026-03-01 12:00:00"), QString(120, u'a')},
        SnapshotCase{"units_120", QString(120, u'a'), QStringLiteral("2026-03-01 12:00:00"), QString(120, u'a')},
        // The emoji's two units are the 120th and 121st: it goes whole or not at all.
        SnapshotCase{"emoji_across_the_cut", QString(119, u'a') + kEmoji + u'b', QStringLiteral("2026-03-01 12:00:00"),
                     QString(119, u'a')},
        SnapshotCase{"emoji_before_the_cut", QString(118, u'a') + kEmoji + u'b', QStringLiteral("2026-03-01 12:00:00"),
                     QString(118, u'a') + kEmoji},
        SnapshotCase{"fraction_of_a_second", QStringLiteral("Noon"), QStringLiteral("2026-03-01 12:00:00.999"), QStringLiteral("Noon")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ShareContent, NoProgrammeGivesNoSnapshot)
{
    EXPECT_TRUE(epgSnapshot(std::nullopt).isEmpty());
}

// An id of 0 means no tmdb entry and is not sent. A film's category id is sent even when it is
// empty, unlike a channel's empty guide id.
TEST(ShareContent, FilmsAndSeriesSendOnlyTheDetailsTheyHave)
{
    Movie::Fields film;
    film.streamId = QStringLiteral("77");
    film.name = QStringLiteral("Film");
    film.tmdb = 0;
    film.containerExtension = QStringLiteral("mkv");
    film.categoryId = QString();
    EXPECT_EQ(shareableFromMovie(Movie(film)).extra,
              (QVariantMap{{QStringLiteral("containerExt"), QStringLiteral("mkv")}, {QStringLiteral("categoryId"), QString()}}));
    // The same fields are reused with a real id and a year, and both must now appear.
    film.tmdb = 603;
    film.year = QStringLiteral("1999");
    const QVariantMap withId = shareableFromMovie(Movie(film)).extra;
    EXPECT_EQ(withId.value(QStringLiteral("tmdb")).toLongLong(), 603);
    EXPECT_EQ(withId.value(QStringLiteral("year")), QStringLiteral("1999"));

    Series::Fields series;
    series.seriesId = QStringLiteral("9");
    series.name = QStringLiteral("Show");
    series.tmdb = 0;
    // With neither a usable tmdb id nor other details set, the extra map must be completely empty.
    const ShareableContent shared = shareableFromSeries(Series(series));
    EXPECT_EQ(shared.kind, QStringLiteral("series"));
    EXPECT_EQ(shared.refId, QStringLiteral("9"));
    EXPECT_TRUE(shared.extra.isEmpty());
}

// Only the user and password part goes; host, port, path and query must come through unchanged, as
// the :8080 and ?s=1 case shows.
TEST(ShareContent, ALoginInALogoAddressNeverLeaves)
{
    const struct
    {
        QString logo;
        QString sent;
    } cases[] = {
        {QStringLiteral("http://u:p@h/x.jpg"), QStringLiteral("http://h/x.jpg")},
        {QStringLiteral("https://user@img.example:8080/a/b.png?s=1"), QStringLiteral("https://img.example:8080/a/b.png?s=1")},
        // An "@" in the path is no login.
        {QStringLiteral("http://h/logos/@2x.png"), QStringLiteral("http://h/logos/@2x.png")},
        {QStringLiteral("http://h/x.jpg"), QStringLiteral("http://h/x.jpg")},
    };
    // Each address runs through all three builders, because the logo comes from streamIcon for
    // channels and films but from cover for series.
    for (const auto &t : cases) {
        EXPECT_EQ(shareableFromChannel(shareChannel(std::nullopt, std::nullopt, t.logo)).logo, t.sent) << t.logo.toStdString();
        Movie::Fields film;
        film.streamIcon = t.logo;
        EXPECT_EQ(shareableFromMovie(Movie(film)).logo, t.sent);
        Series::Fields series;
        series.cover = t.logo;
        EXPECT_EQ(shareableFromSeries(Series(series)).logo, t.sent);
    }
}

// isAdultToSend takes the scope's container, which this base provides through c().
class ShareAdultTest : public AppScopeTest
{
};

// Either sign is enough: a set flag refuses a harmless title, and a strict title is refused
// although its flag is false.
TEST_F(ShareAdultTest, AdultFlagsAndAdultTitlesAreRefused)
{
    const struct
    {
        const char *name;
        QString title;
        // A QVariant, so the flag can be given as a bool or as the number 1; both must count as
        // set.
        QVariant isAdult;
        bool refused;
    } cases[] = {
        {"flag true", QStringLiteral("Alpha"), true, true},
        {"flag one", QStringLiteral("Alpha"), 1, true},
        {"flag false", QStringLiteral("Alpha"), false, false},
        {"strict title", QStringLiteral("Late Night Sex Talk"), false, true},
        {"plain title", QStringLiteral("Late Night Talk"), false, false},
    };
    for (const auto &t : cases) {
        // Put together by hand instead of from a channel, so that extra can hold the flag in
        // either type.
        const ShareableContent content{QStringLiteral("channel"), QStringLiteral("1"), t.title, QString(),
                                       {{QStringLiteral("isAdult"), t.isAdult}}};
        EXPECT_EQ(isAdultToSend(c(), content), t.refused) << t.name;
    }
}

} // namespace
} // namespace zv::test
