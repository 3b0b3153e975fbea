/*
 * Checks the list of pinned live categories through its stored JSON, the provider that holds it
 * and the ids that name a pin in a selection. The holder tests compare the provider's value, the
 * preference text and the count of sync marks after a change. Unpinning goes through the notifier
 * and raises that count, while applyRemotePinnedCategories writes the preference, updates a live
 * notifier if there is one and leaves the count alone.
 */
#include "state/pinned_live_categories.h"

#include "state/memory_scope_fixture.h"

namespace zv {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of PinnedCategory.
void PrintTo(const PinnedCategory &p, std::ostream *os)
{
    *os << "{" << p.pid.toStdString() << ", " << p.id.toStdString() << ", " << p.name.toStdString() << "}";
}
} // namespace zv

namespace zv::test {
namespace {

class PinnedLiveCategoriesTest : public MemoryScopeTest
{
protected:
    // The callback is empty because only the subscription counts; the caller keeps the result to
    // keep the provider listened to.
    ProviderSubscription keep(ProviderContainer &c)
    {
        return c.listen(pinnedLiveCategoriesProvider, [](const QList<PinnedCategory> *, const QList<PinnedCategory> &) {});
    }
    std::optional<QString> stored() const { return m_prefs->getString(PinnedCategoriesNotifier::key); }

    const PinnedCategory sports{QStringLiteral("7"), QStringLiteral("sports"), QStringLiteral("Sports")};
    const PinnedCategory news{QStringLiteral("8"), QStringLiteral("news:hd"), QStringLiteral("News HD")};
};

TEST_F(PinnedLiveCategoriesTest, DecodingKeepsOnlyPinsWithAPlaylistAndACategory)
{
    // The last text holds seven entries and gives three pins. Entries without a usable pid or id
    // and the bare 3 are dropped, while numbers turn into text. The id 12345678901234567 lies
    // above 2^53, so reading it as a double would change its last digit.
    const struct
    {
        const char *text;
        QList<PinnedCategory> pins;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {"{\"pid\":\"7\"", {}},
        {R"({"pid":"7","id":"sports","name":"Sports"})", {}},
        {R"([{"pid":"7","id":"sports","name":"Sports"},{"id":"x"},{"pid":"8"},{"pid":"","id":"y"},3,
            {"pid":9,"id":12345678901234567},{"pid":"8","id":"news:hd","name":"News HD","extra":1}])",
         {{"7", "sports", "Sports"}, {"9", "12345678901234567", ""}, {"8", "news:hd", "News HD"}}},
    };
    for (const auto &c : cases) {
        const std::optional<QString> text = c.text ? std::optional<QString>(QString::fromUtf8(c.text)) : std::nullopt;
        EXPECT_EQ(PinnedCategoriesNotifier::decode(text), c.pins) << (c.text ? c.text : "none");
    }
    EXPECT_EQ(PinnedCategoriesNotifier::encode({sports}), QStringLiteral(R"([{"pid":"7","id":"sports","name":"Sports"}])"));
    EXPECT_EQ(PinnedCategoriesNotifier::encode({}), QString());
}

TEST_F(PinnedLiveCategoriesTest, UnpinStoresAndMarksOnlyWhenAPinWasRemoved)
{
    m_prefs->setString(PinnedCategoriesNotifier::key, PinnedCategoriesNotifier::encode({sports, news}));
    auto &c = scope();
    const auto live = keep(c);
    auto &pins = c.read(pinnedLiveCategoriesProvider.notifier());
    EXPECT_EQ(c.read(pinnedLiveCategoriesProvider), (QList<PinnedCategory>{sports, news}));

    // Both parts must match: sports is pinned under 7, not 8, and nothing is pinned under 9.
    runTask(pins.unpin(QStringLiteral("8"), QStringLiteral("sports")));
    runTask(pins.unpin(QStringLiteral("9"), QStringLiteral("news:hd")));
    EXPECT_EQ(m_syncMarks, 0);
    EXPECT_EQ(c.read(pinnedLiveCategoriesProvider).size(), 2);

    runTask(pins.unpin(QStringLiteral("7"), QStringLiteral("sports")));
    EXPECT_EQ(c.read(pinnedLiveCategoriesProvider), QList<PinnedCategory>{news});
    EXPECT_EQ(stored(), PinnedCategoriesNotifier::encode({news}));
    EXPECT_EQ(m_syncMarks, 1);

    runTask(pins.unpin(QStringLiteral("8"), QStringLiteral("news:hd")));
    EXPECT_FALSE(m_prefs->contains(PinnedCategoriesNotifier::key)) << "no pins: the key is removed";
    EXPECT_EQ(m_syncMarks, 2);
}

TEST_F(PinnedLiveCategoriesTest, RemotePinsAreStoredAndReachTheLiveHolderOnlyWhenTheyDiffer)
{
    EXPECT_TRUE(runTask(applyRemotePinnedCategories({sports, news}, *m_prefs))) << "no holder: only the preference";
    EXPECT_EQ(stored(), PinnedCategoriesNotifier::encode({sports, news}));

    auto &c = scope();
    const auto live = keep(c);
    // The static pointer names this container's own notifier, which is how a remote change can
    // reach it without being given a container.
    EXPECT_EQ(PinnedCategoriesNotifier::live(), &c.read(pinnedLiveCategoriesProvider.notifier()));
    EXPECT_EQ(c.read(pinnedLiveCategoriesProvider), (QList<PinnedCategory>{sports, news}));

    EXPECT_FALSE(runTask(applyRemotePinnedCategories({sports, news}, *m_prefs)));
    EXPECT_TRUE(runTask(applyRemotePinnedCategories({news, sports}, *m_prefs))) << "another order is a change";
    EXPECT_EQ(c.read(pinnedLiveCategoriesProvider), (QList<PinnedCategory>{news, sports}));

    EXPECT_TRUE(runTask(applyRemotePinnedCategories({}, *m_prefs)));
    EXPECT_FALSE(m_prefs->contains(PinnedCategoriesNotifier::key));
    EXPECT_TRUE(c.read(pinnedLiveCategoriesProvider).isEmpty());
    // Empty over empty is no change.
    EXPECT_FALSE(runTask(applyRemotePinnedCategories({}, *m_prefs)));
    EXPECT_EQ(m_syncMarks, 0) << "pins from sync are not announced back to it";

    c.dispose();
    // A pointer left set after disposal would dangle.
    EXPECT_EQ(PinnedCategoriesNotifier::live(), nullptr);
}

TEST_F(PinnedLiveCategoriesTest, SelectionIdsCarryPlaylistAndCategory)
{
    EXPECT_EQ(pinSelId(QStringLiteral("7"), QStringLiteral("sports:hd")), QStringLiteral("pin:7:sports:hd"));
    // The playlist is the part between the first two colons and the category all that follows,
    // further colons included. Without a second colon both are empty. The prefix plays no part in
    // the split, so x:y:z still gives y and z, and only isPinnedSel tells a pin from another
    // selection.
    const struct
    {
        const char *selection;
        bool pinned;
        const char *playlist;
        const char *category;
    } cases[] = {
        {"pin:7:sports:hd", true, "7", "sports:hd"},
        {"pin:7:", true, "7", ""},
        {"pin:7", true, "", ""},
        {"cat:3", false, "", ""},
        {"x:y:z", false, "y", "z"},
    };
    for (const auto &c : cases) {
        const QString id = QString::fromLatin1(c.selection);
        EXPECT_EQ(isPinnedSel(id), c.pinned) << c.selection;
        EXPECT_EQ(pinPlaylistOf(id), QLatin1String(c.playlist)) << c.selection;
        EXPECT_EQ(pinCategoryOf(id), QLatin1String(c.category)) << c.selection;
    }
    EXPECT_FALSE(isPinnedSel(std::nullopt));
}

} // namespace
} // namespace zv::test
