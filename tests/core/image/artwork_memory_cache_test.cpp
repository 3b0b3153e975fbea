/*
 * Checks the two limits of a picture cache, a count and a total of bytes, and the order in which
 * pictures leave it. Each test makes its own cache, so nothing carries over between them.
 * Addresses are numbered by keyOf, so a test can name exactly which picture should be gone and
 * which one is the oldest left.
 */
#include "core/image/artwork_memory_cache.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

QImage pictureOf(QSize size)
{
    QImage image(size, QImage::Format_RGBA8888);
    // A new QImage has uninitialised pixels; filling it gives them a defined value.
    image.fill(Qt::gray);
    return image;
}

QString keyOf(int i)
{
    return artworkCacheKey(QStringLiteral("http://img.test/%1.jpg").arg(i), 360);
}

TEST(ArtworkCacheKey, IsTheAddressAndTheWidth)
{
    const QString url = QStringLiteral("http://img.test/a.jpg?size=big#top");
    EXPECT_EQ(artworkCacheKey(url, 360), url + "#360");
    EXPECT_NE(artworkCacheKey(url, 360), artworkCacheKey(url, 220));
    EXPECT_EQ(artworkCacheKey(url, 0), url + "#0");
}

TEST(ArtworkMemoryCache, HoldsAtMost120PicturesOldestOutWhateverWasLookedUp)
{
    ArtworkMemoryCache cache;
    for (int i = 0; i < 120; ++i)
        cache.insert(keyOf(i), {pictureOf({36, 54}), {1000, 1500}});
    EXPECT_EQ(cache.size(), 120);
    // A lookup does not make the oldest younger.
    ASSERT_TRUE(cache.find(keyOf(0)));
    EXPECT_EQ(cache.find(keyOf(0))->sourceSize, QSize(1000, 1500));

    cache.insert(keyOf(120), {pictureOf({36, 54}), {}});
    EXPECT_EQ(cache.size(), 120);
    EXPECT_FALSE(cache.contains(keyOf(0)));
    EXPECT_TRUE(cache.contains(keyOf(1)));
    EXPECT_TRUE(cache.contains(keyOf(120)));

    // Putting a held key again keeps its age.
    cache.insert(keyOf(1), {pictureOf({36, 54}), {}});
    // Key 1 was put twice but is still the oldest of keys 1 to 120, so key 121 pushes it out.
    cache.insert(keyOf(121), {pictureOf({36, 54}), {}});
    EXPECT_FALSE(cache.contains(keyOf(1)));
    EXPECT_TRUE(cache.contains(keyOf(2)));
}

TEST(ArtworkMemoryCache, KeepsWithinItsByteBudget)
{
    // 360 × 540 RGBA is 777,600 bytes: 64 MiB holds 86 of them.
    ArtworkMemoryCache cache;
    const QImage poster = pictureOf({360, 540});
    // 100 pictures are 14 more than the 86 that fit, so keys 0 to 13 go and 14 to 99 stay.
    for (int i = 0; i < 100; ++i)
        cache.insert(keyOf(i), {poster.copy(), {}});
    EXPECT_EQ(cache.size(), int(ArtworkMemoryCache::kDefaultMaxBytes / poster.sizeInBytes()));
    EXPECT_LE(cache.bytes(), ArtworkMemoryCache::kDefaultMaxBytes);
    EXPECT_FALSE(cache.contains(keyOf(13)));
    EXPECT_TRUE(cache.contains(keyOf(14)));
    EXPECT_TRUE(cache.contains(keyOf(99)));

    // A picture larger than the whole budget is not kept, and pushes nothing out.
    const int held = cache.size();
    // 5000 × 4000 × 4 is 80,000,000 bytes, above the budget of 67,108,864.
    cache.insert(QStringLiteral("huge#0"), {pictureOf({5000, 4000}), {}});
    EXPECT_FALSE(cache.contains(QStringLiteral("huge#0")));
    EXPECT_EQ(cache.size(), held);

    cache.clear();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.bytes(), 0);
}

} // namespace
} // namespace zv
