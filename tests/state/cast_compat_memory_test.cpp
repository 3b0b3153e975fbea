/*
 * Drives the remembered cast misses through their provider in scopes over one preferences store:
 * marks go in through the notifier and come back as an ordered map and as JSON text. Entry order
 * is checked because it decides which stream is dropped when the map is full. A second scope()
 * call plays the restart and reads what the first one stored.
 */
#include "state/cast_compat_memory.h"

#include "state/memory_scope_fixture.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

class CastCompatMemoryTest : public MemoryScopeTest
{
protected:
    static QStringList keysOf(const CastCompatMap &map)
    {
        QStringList keys;
        for (const auto &entry : map.entries())
            keys << entry.key;
        return keys;
    }
};

TEST_F(CastCompatMemoryTest, MarkingStoresOnceAndAChangedValueKeepsItsPlace)
{
    auto &c = scope();
    auto &compat = c.read(castCompatProvider.notifier());
    QSignalSpy writes(m_prefs.get(), &PreferencesStore::changed);
    compat.mark(QStringLiteral("a"), CastMiss::video);
    compat.mark(QStringLiteral("a"), CastMiss::video);
    compat.mark(QString(), CastMiss::audio);
    // Three marks cause one write: repeating the same miss changes nothing, and an empty key is
    // ignored.
    EXPECT_EQ(writes.size(), 1);

    compat.mark(QStringLiteral("b"), CastMiss::video);
    compat.mark(QStringLiteral("a"), CastMiss::audio);
    const CastCompatMap map = c.read(castCompatProvider);
    EXPECT_EQ(keysOf(map), (QStringList{"a", "b"}));
    EXPECT_EQ(map.value(QStringLiteral("a")), std::optional<CastMiss>(CastMiss::audio));
    EXPECT_EQ(map.value(QStringLiteral("c")), std::nullopt);
    EXPECT_EQ(m_prefs->getString(CastCompatNotifier::key), std::optional<QString>(R"({"a":"audio","b":"video"})"));
}

TEST_F(CastCompatMemoryTest, TheFiveHundredAndFirstStreamPushesOutTheEarliestStillPresent)
{
    auto &c = scope();
    auto &compat = c.read(castCompatProvider.notifier());
    for (int i = 0; i < CastCompatNotifier::kMaxEntries; ++i)
        compat.mark(QStringLiteral("k%1").arg(i), CastMiss::video);
    compat.mark(QStringLiteral("k0"), CastMiss::audio); // keeps its place at the front
    compat.mark(QStringLiteral("new"), CastMiss::video);
    const CastCompatMap map = c.read(castCompatProvider);
    // k0 to k499 fill the 500 places, so the new key is one too many and k0 goes, although it was
    // changed just before.
    EXPECT_EQ(map.size(), 500);
    EXPECT_EQ(map.entries().first().key, QStringLiteral("k1"));
    EXPECT_EQ(map.entries().last().key, QStringLiteral("new"));

    // The order survives a restart, so the next push-out still takes the earliest.
    auto &again = scope();
    EXPECT_EQ(again.read(castCompatProvider), map);
    again.read(castCompatProvider.notifier()).mark(QStringLiteral("newer"), CastMiss::audio);
    EXPECT_EQ(again.read(castCompatProvider).entries().first().key, QStringLiteral("k2"));
}

TEST_F(CastCompatMemoryTest, LoadingSkipsEverythingButVideoAndAudio)
{
    m_prefs->setString(CastCompatNotifier::key, QStringLiteral(R"({"z":"audio","a":"VIDEO","n":1,"o":{},"b":"video"})"));
    const CastCompatMap map = scope().read(castCompatProvider);
    // z before b shows that the text's own order is kept. The upper-case word, the number and the
    // object are dropped without losing the rest.
    EXPECT_EQ(keysOf(map), (QStringList{"z", "b"}));
    EXPECT_EQ(map.value(QStringLiteral("b")), std::optional<CastMiss>(CastMiss::video));

    // An array, a cut-off object and an empty text each load as an empty map.
    for (const char *text : {"[\"video\"]", "{", ""}) {
        m_prefs->setString(CastCompatNotifier::key, QString::fromLatin1(text));
        EXPECT_TRUE(scope().read(castCompatProvider).isEmpty()) << text;
    }
}

} // namespace
} // namespace zv::test
