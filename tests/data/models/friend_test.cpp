// The friends answers as the service sends them: texts, numbers and nulls in the same fields.

#include "data/models/friend.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

QJsonObject friendsAnswer(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QStringList topKeysInOrder(const QByteArray &json)
{
    // Top-level keys as written: every `"key":` at depth 1.
    QStringList keys;
    int depth = 0;
    bool inText = false;
    qsizetype start = -1;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inText) {
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inText = false;
                if (depth == 1 && i + 1 < json.size() && json[i + 1] == ':')
                    keys.append(QString::fromUtf8(json.mid(start, i - start)));
            }
            continue;
        }
        if (c == '"') {
            inText = true;
            start = i + 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}

struct FriendReaderCase
{
    const char *name;
    const char *json;
    std::function<void(const QJsonObject &)> check;
};

TEST(FriendModels, ReadTheServicesAnswersLeniently)
{
    const FriendReaderCase cases[] = {
        {"a blank name shows as the default user, a padded one trimmed", R"({"name":"   ","code":"zelvo-view-1"})",
         [](const QJsonObject &j) {
             EXPECT_EQ(Friend::fromJson(j).displayName(), "ZelvoView user");
             EXPECT_EQ(Friend::fromJson(QJsonObject{{"name", " Ann "}}).displayName(), "Ann");
         }},
        {"an alias of spaces is none, a padded one trimmed; a null nickname is none", R"({"mine":"   ","nick":null})",
         [](const QJsonObject &j) {
             EXPECT_EQ(Friend::fromJson(j).myAlias(), std::nullopt);
             EXPECT_EQ(Friend::fromJson(j).myNickname(), std::nullopt);
             EXPECT_EQ(Friend::fromJson(QJsonObject{{"mine", "  Bo "}, {"nick", 7}}).myAlias(), "Bo");
             EXPECT_EQ(Friend::fromJson(QJsonObject{{"mine", "  Bo "}, {"nick", 7}}).myNickname(), "7");
         }},
        {"only map elements of a list are friends; a missing or other list is empty",
         R"({"friends":[3,{"name":"Cy","code":"zelvo-view-3"}],"outgoing":"x"})",
         [](const QJsonObject &j) {
             const FriendList list = FriendList::fromJson(j);
             ASSERT_EQ(list.friends.size(), 1);
             EXPECT_EQ(list.friends.first().code, "zelvo-view-3");
             EXPECT_TRUE(list.incoming.isEmpty());
             EXPECT_TRUE(list.outgoing.isEmpty());
         }},
        {"an empty lookup status is none; only true is found", R"({"found":1,"name":5,"status":""})",
         [](const QJsonObject &j) {
             EXPECT_EQ(FriendLookup::fromJson(j), (FriendLookup{false, "5", "none"}));
             EXPECT_TRUE(FriendLookup::fromJson(QJsonObject{{"found", true}}).found);
         }},
        {"a received share without a sender's name is from a friend; a numeric text id reads",
         R"({"id":"12","kind":"movie","ref_id":"","title":null,"logo":"","extra":[1],"note":"","seen":1,"ts":"x"})",
         [](const QJsonObject &j) {
             const SharedItem item = SharedItem::fromJson(j);
             EXPECT_EQ(item.id, 12);
             EXPECT_EQ(item.fromName, "A friend");
             EXPECT_FALSE(item.seen);
             EXPECT_EQ(item.ts, 0);
             EXPECT_EQ(item.title, "");
             EXPECT_EQ(item.refId, std::nullopt);
             EXPECT_EQ(item.logo, std::nullopt);
             EXPECT_EQ(item.extra, std::nullopt);
             EXPECT_EQ(item.note, std::nullopt);
         }},
        {"whole numbers read as they are, fractions and other texts as 0", R"({"id":2.5,"ts":1700000000,"extra":{"tmdb":9}})",
         [](const QJsonObject &j) {
             const SharedItem item = SharedItem::fromJson(j);
             EXPECT_EQ(item.id, 0);
             EXPECT_EQ(item.ts, 1700000000);
             EXPECT_EQ(item.extra, (QJsonObject{{"tmdb", 9}}));
             EXPECT_EQ(friendInteger(QJsonValue(" 41 ")), 41);
             EXPECT_EQ(friendInteger(QJsonValue(true)), 0);
             EXPECT_EQ(friendInteger(QJsonValue(qint64(9007199254740993))), 9007199254740993);
         }},
        {"a sent share seen as 1 is seen; a missing recipient is a friend; a null seen time is none",
         R"({"id":4,"seen":1,"to_name":"","seen_ts":null})",
         [](const QJsonObject &j) {
             const SentShare share = SentShare::fromJson(j);
             EXPECT_TRUE(share.seen);
             EXPECT_EQ(share.toName, "A friend");
             EXPECT_EQ(share.seenTs, std::nullopt);
             EXPECT_EQ(SentShare::fromJson(QJsonObject{{"seen", "1"}, {"seen_ts", "5"}}).seen, false);
             EXPECT_EQ(SentShare::fromJson(QJsonObject{{"seen", "1"}, {"seen_ts", "5"}}).seenTs, 5);
         }},
        {"an inbox keeps map shares only and reads its unseen count", R"({"shares":[1,{"id":3},null],"unseen":"2"})",
         [](const QJsonObject &j) {
             const ShareInbox inbox = ShareInbox::fromJson(j);
             ASSERT_EQ(inbox.shares.size(), 1);
             EXPECT_EQ(inbox.shares.first().id, 3);
             EXPECT_EQ(inbox.unseen, 2);
             EXPECT_TRUE(ShareInbox::fromJson(friendsAnswer(R"({"shares":{"id":3}})")).shares.isEmpty());
             EXPECT_TRUE(SentShare::listFrom(friendsAnswer(R"({"shares":"none"})")).isEmpty());
         }},
    };
    for (const FriendReaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(friendsAnswer(c.json));
    }
}

TEST(FriendModels, ASharedItemWritesItsFieldsInOrderAndReadsBackEqual)
{
    SharedItem bare;
    bare.id = 5;
    bare.kind = QStringLiteral("channel");
    bare.title = QStringLiteral("News");
    bare.ts = 1700000000;
    bare.fromCode = QStringLiteral("zelvo-view-2");
    EXPECT_EQ(topKeysInOrder(bare.toJson()), (QStringList{"id", "kind", "title", "seen", "ts", "from_name", "from_code"}));
    EXPECT_EQ(SharedItem::fromJson(QJsonDocument::fromJson(bare.toJson()).object()), bare);

    SharedItem full = bare;
    full.refId = QStringLiteral("77");
    full.logo = QStringLiteral("http://logos.example/77.png");
    full.extra = QJsonObject{{"epgId", "news.uk"}, {"isAdult", false}, {"tmdb", qint64(9007199254740993)}};
    full.note = QStringLiteral("Tonight \"at\" 8");
    full.seen = true;
    full.fromName = QStringLiteral("Ann");
    EXPECT_EQ(topKeysInOrder(full.toJson()),
              (QStringList{"id", "kind", "ref_id", "title", "logo", "extra", "note", "seen", "ts", "from_name", "from_code"}));
    EXPECT_EQ(SharedItem::fromJson(QJsonDocument::fromJson(full.toJson()).object()), full);

    const ShareInbox inbox{{bare, full}, 1};
    EXPECT_EQ(topKeysInOrder(inbox.toJson()), (QStringList{"shares", "unseen"}));
    EXPECT_EQ(ShareInbox::fromJson(QJsonDocument::fromJson(inbox.toJson()).object()), inbox);
}

} // namespace
} // namespace zv
