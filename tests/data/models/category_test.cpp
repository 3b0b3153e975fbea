#include "data/models/category.h"
#include "data/models/xtream_account.h"

#include "data/models/model_json.h"

using namespace zv;
using namespace Qt::StringLiterals;

TEST(Category, ReadsRowsAndWritesTheCacheForm)
{
    const Category c = Category::fromJson(jsonObject(R"({"category_id": 12, "category_name": " News ",
        "parent_id": 0})"));
    EXPECT_EQ(c.categoryId(), u"12"_s);
    EXPECT_EQ(c.categoryName(), u"News"_s);
    EXPECT_EQ(c.parentId(), u"0"_s);
    EXPECT_EQ(c.toJson(), R"({"category_id":"12","category_name":"News","parent_id":"0"})");
    EXPECT_EQ(Category::fromJson(jsonObject(c.toJson())).fields(), c.fields());
    EXPECT_EQ(c.toString(), u"Category(12, News)"_s);

    const Category bare = Category::fromJson(jsonObject(R"({"parent_id": null})"));
    EXPECT_EQ(bare.categoryId(), u""_s);
    EXPECT_EQ(bare.categoryName(), u"Unknown"_s);
    EXPECT_EQ(bare.toJson(), R"({"category_id":"","category_name":"Unknown"})");
    EXPECT_EQ(Category::fromJson(jsonObject(bare.toJson())).fields(), bare.fields());
}

TEST(XtreamAccount, ReadsConnectionLimitAndExpiryLeniently)
{
    const XtreamAccount account(jsonObject(R"({"username": "u", "auth": 1, "status": "Active",
        "exp_date": "1735689600", "max_connections": "2"})"));
    EXPECT_EQ(account.maxConnections(), 2);
    EXPECT_EQ(account.expiryEpoch(), 1735689600);
    EXPECT_EQ(account.userInfo().value("username"_key).toString(), u"u"_s);

    const XtreamAccount unlimited(jsonObject(R"({"exp_date": null, "max_connections": "n/a"})"));
    EXPECT_EQ(unlimited.maxConnections(), std::nullopt);
    EXPECT_EQ(unlimited.expiryEpoch(), std::nullopt);
}
