// The history answers as the client reads them: lenient texts, strict numbers.

#include "data/history_removal.h"
#include "data/sources/history_answers.h"
#include "data/sources/zelvonet_api.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// A text that fails to parse gives an empty object instead of an error, so a slip in one of the
// raw strings below reads like an answer with no keys.
QJsonObject objectOf(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Each answer goes through remoteHistoryFrom and the whole result is compared, so a case also pins
// the fields it doesn't mention at their defaults.
TEST(HistoryAnswers, RowsReadLenientlyAndAnyNumberThatIsNoNumberFailsThePull)
{
    struct Case
    {
        const char *name;
        const char *answer;
        // nullopt means the whole answer is refused; an empty list is a good answer that holds no
        // rows.
        std::optional<QList<RemoteHistoryRow>> rows;
    };
    // What a row with nothing usable in it must equal: every field as default-constructed.
    RemoteHistoryRow bare;
    RemoteHistoryRow full{.contentType = QStringLiteral("episode"), .contentId = QStringLiteral("77"), .playlistId = QStringLiteral("p"),
                          .categoryId = QStringLiteral("9"), .watchedAt = 1700000000, .isAdult = true, .title = QStringLiteral("Show"),
                          .imageUrl = QStringLiteral("http://i/x.jpg"), .deviceName = QStringLiteral("Lounge TV"),
                          .seriesId = QStringLiteral("S"), .positionSecs = 61, .durationSecs = 1200, .containerExt = QStringLiteral("mkv"),
                          .year = QStringLiteral("2024"), .episodeLabel = QStringLiteral("S1E2")};
    // Ids may come as numbers (77 becomes "77", 2024 becomes "2024"), and 61.9 seconds is cut to
    // 61. A null number counts as absent, but a text or a boolean in its place refuses the answer,
    // even when an earlier row was good, as the {} before the text watched_at shows. An is_adult
    // of 1 is not true and leaves the default.
    const Case cases[] = {
        {"a full row, numbers cut and texts trimmed",
         R"({"rows":[{"device_id":"X","profile_id":"default","device_name":" Lounge TV ","content_type":"episode","content_id":77,
             "series_id":" S ","playlist_id":"p","category_id":" 9 ","position_secs":61.9,"duration_secs":1200,
             "watched_at":1700000000,"is_adult":true,"title":" Show ","image_url":"http://i/x.jpg","container_ext":"mkv",
             "year":2024,"episode_label":"S1E2"}]})",
         QList<RemoteHistoryRow>{full}},
        {"no name, blank ids and texts, null numbers", R"({"rows":[{"device_name":"  ","series_id":"   ","category_id":"",
             "title":"","duration_secs":null,"is_adult":1}]})",
         QList<RemoteHistoryRow>{bare}},
        {"entries that are no object are dropped", R"({"rows":[1,"x",null,{}]})", QList<RemoteHistoryRow>{bare}},
        {"rows that are no list are none", R"({"rows":{"a":{}}})", QList<RemoteHistoryRow>{}},
        {"no rows at all", R"({"ok":true})", QList<RemoteHistoryRow>{}},
        {"a text watched_at", R"({"rows":[{},{"watched_at":"x"}]})", std::nullopt},
        {"a text position", R"({"rows":[{"position_secs":"61"}]})", std::nullopt},
        {"a boolean duration", R"({"rows":[{"duration_secs":false}]})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(remoteHistoryFrom(objectOf(c.answer)), c.rows) << c.name;
}

TEST(HistoryAnswers, SavedCountsAndDevices)
{
    // The count is cut, not rounded: 3.7 gives 3. A missing count is 0, while a text one gives no
    // result at all.
    EXPECT_EQ(historySavedFrom(objectOf(R"({"saved":3.7})")), 3);
    EXPECT_EQ(historySavedFrom(objectOf(R"({"ok":true})")), 0);
    EXPECT_EQ(historySavedFrom(objectOf(R"({"saved":"3"})")), std::nullopt);
    // 1e12 doesn't fit an int, so the count stops at the largest int and neither wraps nor fails.
    EXPECT_EQ(historySavedFrom(objectOf(R"({"saved":1e12})")), std::numeric_limits<int>::max());

    // Four entries give three devices: the text "x" is dropped, the one without a name is called
    // "Device", and an is_self that is 1 or missing reads as false.
    const QList<AccountDevice> devices =
        accountDevicesFrom(objectOf(R"({"devices":[{"name":"Den","is_self":true},{"is_self":1},"x",{"name":"Car"}]})"));
    EXPECT_EQ(devices, (QList<AccountDevice>{{QStringLiteral("Den"), true}, {QStringLiteral("Device"), false}, {QStringLiteral("Car"), false}}));
    EXPECT_TRUE(accountDevicesFrom(objectOf(R"({"devices":{}})")).isEmpty());
}

TEST(HistoryAnswers, ARemovalsWireFormNamesItsSeriesOnlyWhenItHasOne)
{
    const HistoryRemoval film{QStringLiteral("movie"), QStringLiteral("m1"), QStringLiteral("p")};
    // The comparison is byte for byte, so the order of the keys counts as much as their values.
    EXPECT_EQ(film.toWire().toJson(), QByteArray(R"({"content_type":"movie","content_id":"m1","playlist_id":"p"})"));
    const HistoryRemoval series{QStringLiteral("series"), QStringLiteral("S"), QStringLiteral("p"), QStringLiteral("S")};
    EXPECT_EQ(series.toWire().toJson(), QByteArray(R"({"content_type":"series","content_id":"S","playlist_id":"p","series_id":"S"})"));
    const HistoryRemoval blank{QStringLiteral("series"), QStringLiteral("S"), QStringLiteral("p"), QString()};
    // Undefined is what a missing key gives, and it differs from null, so writing "series_id":null
    // would fail here.
    EXPECT_EQ(blank.toWire().value(QStringLiteral("series_id")), QJsonValue(QJsonValue::Undefined));
}

TEST(HistoryAnswers, APushSendsEachRowInItsPushedFormOptionalFieldsLeftOut)
{
    // watchedAt is in milliseconds and goes out in whole seconds, cut and not rounded:
    // 1700000000999 becomes 1700000000.
    const WatchHistoryData bare{.profileId = QStringLiteral("default"), .contentType = QStringLiteral("channel"),
                                .contentId = QStringLiteral("2"), .playlistId = QStringLiteral("p"), .positionSeconds = 0,
                                .watchedAt = 1700000000999};
    // Copied from bare, so both rows share the content id, playlist, position and time, and differ
    // in the type and the fields set below.
    WatchHistoryData full = bare;
    full.contentType = QStringLiteral("episode");
    full.seriesId = QStringLiteral("S");
    full.categoryId = QStringLiteral("9");
    full.durationSeconds = 1200;
    full.completed = true;
    full.isAdult = true;
    full.title = QStringLiteral("Show");
    full.imageUrl = QStringLiteral("http://i/x.jpg");
    full.containerExt = QStringLiteral("mkv");
    full.year = QStringLiteral("2024");
    full.episodeLabel = QStringLiteral("S1E2");
    // Unset optional fields leave no key, yet a position of 0 and the two false flags are still
    // written. An optional field has its fixed place among the others: series_id stands before
    // playlist_id, not at the end.
    EXPECT_EQ(ZelvonetApi::historyPushBody(QStringLiteral("ID"), QStringLiteral("KEY"), {bare, full}),
              QByteArray(R"({"device_id":"ID","device_key":"KEY","action":"push","rows":[)"
                         R"({"profile_id":"default","content_type":"channel","content_id":"2","playlist_id":"p","position_secs":0,)"
                         R"("watched_at":1700000000,"completed":false,"is_adult":false},)"
                         R"({"profile_id":"default","content_type":"episode","content_id":"2","series_id":"S","playlist_id":"p",)"
                         R"("category_id":"9","position_secs":0,"duration_secs":1200,"watched_at":1700000000,"completed":true,)"
                         R"("is_adult":true,"title":"Show","image_url":"http://i/x.jpg","container_ext":"mkv","year":"2024",)"
                         R"("episode_label":"S1E2"}]})"));
}

} // namespace
} // namespace zv::test
