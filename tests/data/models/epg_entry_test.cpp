#include "data/models/epg_entry.h"

#include "data/models/model_json.h"

#include <QDateTime>

using namespace zv;
using namespace Qt::StringLiterals;

namespace {

EpgProgramme listing(const QByteArray &json)
{
    return EpgProgramme::fromShortEpgJson(jsonObject(json));
}

qint64 utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toSecsSinceEpoch();
}

QByteArray base64(const QString &text)
{
    return text.toUtf8().toBase64();
}

} // namespace

TEST(EpgProgramme, ReadsAShortGuideListing)
{
    const EpgProgramme p = listing(R"({"id": "1", "epg_id": "2", "title": ")"
                                   + base64(u"Nachrichten – 20 Uhr"_s) + R"(", "lang": "de",
        "start": " 2024-03-05 21:30:00 ", "end": "2024-03-05 22:00:00", "description": ")"
                                   + base64(u"Der Überblick"_s) + R"(", "channel_id": "ard.de",
        "start_timestamp": "1709674200", "stop_timestamp": "1709676000", "has_archive": 1})");
    EXPECT_EQ(p.title(), u"Nachrichten – 20 Uhr"_s);
    EXPECT_EQ(p.description(), u"Der Überblick"_s);
    EXPECT_EQ(p.start(), utc(2024, 3, 5, 21, 30));
    EXPECT_EQ(p.stop(), utc(2024, 3, 5, 22, 0));
    EXPECT_EQ(p.channelId(), u"ard.de"_s);
    EXPECT_TRUE(p.hasArchive());
    EXPECT_EQ(p.panelStart(), u"2024-03-05 21:30:00"_s);
    EXPECT_EQ(p.archiveStartParam(), u"2024-03-05:21-30"_s);
    EXPECT_EQ(p.archiveDurationMinutes(), 30);
    EXPECT_EQ(p.toString(), u"EpgProgramme(Nachrichten – 20 Uhr @ 2024-03-05T21:30:00Z)"_s);
}

TEST(EpgProgramme, TimesFallBackFromTimestampsToDateTextsToTheEpoch)
{
    struct Case
    {
        const char *json;
        qint64 start;
        qint64 stop;
    };
    const qint64 at2130 = utc(2024, 3, 5, 21, 30);
    const Case cases[] = {
        {R"({"start_timestamp": 0, "start": "2024-03-05 21:30:00", "end": "2024-03-05 22:15:00"})",
         at2130, at2130 + 45 * 60},
        {R"({"start": "2024-03-05T23:30:00+02:00"})", at2130, at2130},
        {R"({"start_timestamp": "1709674200", "stop_timestamp": "1709670000"})", at2130, at2130},
        {R"({"start": "whenever", "end": "later"})", 0, 0},
        {R"({})", 0, 0},
        {R"({"stop_timestamp": 600})", 0, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const EpgProgramme p = listing(c.json);
        EXPECT_EQ(p.start(), c.start);
        EXPECT_EQ(p.stop(), c.stop);
    }
    EXPECT_EQ(listing(R"({"start_timestamp": 1709674200, "stop_timestamp": 1709670000})")
                  .archiveDurationMinutes(),
              1);
}

TEST(EpgProgramme, TitlesAreDecodedOnlyWhenTheyAreCleanBase64)
{
    const std::pair<QByteArray, QString> cases[] = {
        {base64(u"Tagesschau"_s), u"Tagesschau"_s},
        {"NEWS", u"NEWS"_s},
        {"Hello", u"Hello"_s},
        {"  ", u""_s},
    };
    for (const auto &[title, shown] : cases) {
        SCOPED_TRACE(title.constData());
        EXPECT_EQ(listing(R"({"title": ")" + title + R"("})").title(), shown);
    }
    EXPECT_EQ(listing("{}").title(), u""_s);
    EXPECT_EQ(listing("{}").description(), std::nullopt);
}

TEST(EpgProgramme, ArchiveStartParamNeedsAFullPanelStart)
{
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"2024-03-05 21:30:00", u"2024-03-05:21-30"_s},
        {"2024-03-05T21:30", u"2024-03-05:21-30"_s},
        {"2024-03-05 21:3", std::nullopt},
        {"2024-3-5 21:30:00", std::nullopt},
        {"2024-03-05 2x:30:00", std::nullopt},
        {"2024/03/05 21:30:00", std::nullopt},
    };
    for (const auto &[start, param] : cases) {
        SCOPED_TRACE(start);
        EXPECT_EQ(listing(QByteArray(R"({"start": ")") + start + R"("})").archiveStartParam(), param);
    }
    EXPECT_EQ(listing("{}").archiveStartParam(), std::nullopt);
}

TEST(EpgProgramme, DurationIsWholeMinutesAndAtLeastOne)
{
    const std::pair<qint64, qint64> cases[] = {{0, 1}, {59, 1}, {119, 1}, {120, 2}, {5400, 90}};
    for (const auto &[seconds, minutes] : cases) {
        EpgProgrammeFields f;
        f.start = 1000;
        f.stop = 1000 + seconds;
        EXPECT_EQ(EpgProgramme(f).archiveDurationMinutes(), minutes) << seconds;
    }
    EpgProgrammeFields backwards;
    backwards.start = 5000;
    backwards.stop = 10;
    EXPECT_EQ(EpgProgramme(backwards).stop(), 5000) << "stop never lies before start";
}

TEST(EpgProgramme, CacheFormRoundTrips)
{
    const EpgProgramme p = listing(R"({"title": "Late \"Show\"", "description": "d",
        "start": "2024-03-05 21:30:00", "stop_timestamp": 1709676000, "channel_id": "c",
        "has_archive": "1"})");
    EXPECT_EQ(p.toCacheJson(),
              R"({"title_plain":"Late \"Show\"","desc_plain":"d","start_ts":1709674200,)"
              R"("stop_ts":1709676000,"channel_id":"c","has_archive":true,)"
              R"("panel_start":"2024-03-05 21:30:00"})");
    EXPECT_EQ(EpgProgramme::fromCacheJson(jsonObject(p.toCacheJson())).fields(), p.fields());

    EpgProgrammeFields pooled;
    pooled.title = u" padded "_s;
    pooled.start = 100;
    pooled.stop = 200;
    const EpgProgramme bare(pooled);
    EXPECT_EQ(EpgProgramme::fromCacheJson(jsonObject(bare.toCacheJson())).fields(), bare.fields());

    const EpgProgramme sparse = EpgProgramme::fromCacheJson(jsonObject(R"({"start_ts": "50"})"));
    EXPECT_EQ(sparse.title(), u""_s);
    EXPECT_EQ(sparse.start(), 50);
    EXPECT_EQ(sparse.stop(), 50);
    EXPECT_EQ(sparse.panelStart(), std::nullopt);
}
