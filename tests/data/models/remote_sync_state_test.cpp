// The pull answer as the service may send it: lists, maps and styles in every shape a lenient
// reader meets.

#include "data/models/remote_sync_state.h"

#include "model_json.h"

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

struct PullDecodingCase
{
    const char *name;
    const char *json;
    std::function<void(const RemoteSyncState &)> check;
};

TEST(RemoteSyncState, DecodesThePullAnswerLeniently)
{
    const PullDecodingCase cases[] = {
        {"every list as sent, non-objects dropped",
         R"({"favourites": [{"content_id": "1"}, 7, "x", null, {"content_id": "2"}],
             "groups": [[], {"id": "g"}], "group_members": [{"group_id": "g"}],
             "hidden": [true, {"content_id": "h"}], "orders": [{"key": "k"}]})",
         [](const RemoteSyncState &s) {
             ASSERT_EQ(s.favourites.size(), 2);
             EXPECT_EQ(s.favourites[1].value("content_id").toString(), "2");
             EXPECT_EQ(s.groups.size(), 1);
             EXPECT_EQ(s.members.size(), 1);
             EXPECT_EQ(s.hidden.size(), 1);
             EXPECT_EQ(s.orders.size(), 1);
         }},
        {"list keys that hold no array give empty lists",
         R"({"favourites": {"content_id": "1"}, "groups": "a", "group_members": 3, "hidden": null, "orders": true})",
         [](const RemoteSyncState &s) { EXPECT_EQ(s, RemoteSyncState{}); }},
        {"the members come from group_members, not members",
         R"({"members": [{"group_id": "g"}]})", [](const RemoteSyncState &s) { EXPECT_TRUE(s.members.isEmpty()); }},
        {"canonical pairs need non-empty texts on both sides",
         R"({"playlist_canonical": {"a": "A", "": "B", "c": "", "d": 4, "e": null, "f": ["F"], "g": "G"}})",
         [](const RemoteSyncState &s) {
             const QMap<QString, QString> expected{{"a", "A"}, {"g", "G"}};
             EXPECT_EQ(s.playlistCanonical, expected);
         }},
        {"a canonical map that is no object is none",
         R"({"playlist_canonical": [["a", "A"]]})", [](const RemoteSyncState &s) { EXPECT_TRUE(s.playlistCanonical.isEmpty()); }},
        {"styles: numbers read, truncated; other values none; name as text, absent none",
         R"({"playlist_style": {
              "p1": {"colour": 3, "icon": 7.9, "name": "Sports"},
              "p2": {"colour": "3", "icon": null},
              "p3": {"colour": true, "icon": [], "name": 12},
              "p4": {"colour": -2, "name": null},
              "p5": {"colour": 1e300, "icon": -1e300},
              "p6": "red", "p7": 4, "p8": []}})",
         [](const RemoteSyncState &s) {
             const QMap<QString, PlaylistStyle> expected{
                 {"p1", {3, 7, QStringLiteral("Sports")}},
                 {"p2", {std::nullopt, std::nullopt, std::nullopt}},
                 {"p3", {std::nullopt, std::nullopt, QStringLiteral("12")}},
                 {"p4", {-2, std::nullopt, std::nullopt}},
                 {"p5", {std::nullopt, std::nullopt, std::nullopt}},
             };
             EXPECT_EQ(s.playlistStyles, expected);
         }},
        {"a style map that is no object is none",
         R"({"playlist_style": [{"colour": 1}]})", [](const RemoteSyncState &s) { EXPECT_TRUE(s.playlistStyles.isEmpty()); }},
    };
    for (const PullDecodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(RemoteSyncState::fromJson(jsonObject(c.json)));
    }
}

} // namespace
} // namespace zv
