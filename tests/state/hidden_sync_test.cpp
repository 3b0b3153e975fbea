#include "state/hidden_sync.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "support/run_task.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
void PrintTo(const HiddenSync::Tombstone &t, std::ostream *os)
{
    *os << "{" << t.contentType.toStdString() << ", " << t.contentId.toStdString() << ", " << t.playlistId.toStdString() << "}";
}
} // namespace zv

namespace zv::test {
namespace {

class HiddenSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_prefs = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
    }
    QJsonObject stamps(const QString &key) const
    {
        return QJsonDocument::fromJson(m_prefs->getString(HiddenSync::stampKey(key)).value_or(QString()).toUtf8()).object();
    }

    QTemporaryDir m_dir;
    FakeClock m_clock{1'700'000'000'000};
    std::unique_ptr<PreferencesStore> m_prefs;
};

TEST_F(HiddenSyncTest, OnlyTheFourCatalogueKeysAndTheirScopedFormsAreSynced)
{
    const struct
    {
        const char *key;
        bool synced;
        HiddenSync::Tombstone tombstone;
    } cases[] = {
        {"hidden_live_categories", true, {"live_cat", "3", ""}},
        {"hidden_vod_categories::17", true, {"vod_cat", "3", "17"}},
        {"hidden_series_categories::a::b", true, {"series_cat", "3", "a::b"}},
        {"hidden_channels::17", true, {"channel", "3", "17"}},
        {"hidden_channels::", false, {"", "3", ""}},
        {"hidden_home_belts", false, {"", "3", ""}},
        {"hidden_discover::17", false, {"", "3", ""}},
        {"hidden_channelsx", false, {"", "3", ""}},
    };
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(HiddenSync::isHiddenKey(key), c.synced) << c.key;
        EXPECT_EQ(HiddenSync::tombstone(QStringLiteral("3"), key), c.tombstone) << c.key;
    }
}

TEST_F(HiddenSyncTest, StampRecordsNowOrTheGivenTimeAndKeepsOnlyWhatIsAsked)
{
    const QString key = QStringLiteral("hidden_channels::17");
    const qint64 t0 = m_clock.nowMs();
    runTask(HiddenSync::stamp(*m_prefs, m_clock, key, {QStringLiteral("a"), QStringLiteral("b")}));
    m_clock.advanceMs(5000);
    HiddenSync::StampOptions options;
    options.times.insert(QStringLiteral("c"), 42);
    runTask(HiddenSync::stamp(*m_prefs, m_clock, key, {QStringLiteral("b"), QStringLiteral("c")}, options));
    EXPECT_EQ(stamps(key), (QJsonObject{{"a", double(t0)}, {"b", double(t0 + 5000)}, {"c", 42.0}}));

    HiddenSync::StampOptions keep;
    keep.keepOnly = QSet<QString>{QStringLiteral("a")};
    runTask(HiddenSync::stamp(*m_prefs, m_clock, key, {}, keep));
    EXPECT_EQ(stamps(key), (QJsonObject{{"a", double(t0)}}));

    keep.keepOnly = QSet<QString>();
    runTask(HiddenSync::stamp(*m_prefs, m_clock, key, {}, keep));
    EXPECT_FALSE(m_prefs->contains(HiddenSync::stampKey(key))) << "no stamps left removes the preference";
}

TEST_F(HiddenSyncTest, StampIgnoresUnsyncedKeysAndStartsOverFromUnreadableStamps)
{
    runTask(HiddenSync::stamp(*m_prefs, m_clock, QStringLiteral("hidden_home_belts"), {QStringLiteral("shorts")}));
    EXPECT_TRUE(m_prefs->keys().isEmpty());

    const QString key = QStringLiteral("hidden_live_categories");
    m_prefs->setString(HiddenSync::stampKey(key), QStringLiteral("[1,2"));
    runTask(HiddenSync::stamp(*m_prefs, m_clock, key, {QStringLiteral("x")}));
    EXPECT_EQ(stamps(key), (QJsonObject{{"x", double(m_clock.nowMs())}}));
}

} // namespace
} // namespace zv::test
