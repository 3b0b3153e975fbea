/*
 * Checks the user's own order of categories: how it is loaded from preferences, changed by moves
 * and applied to a list. A move works on the list of ids shown on screen and stores the result as
 * a JSON array under the key of its kind. Small helpers turn space-separated text into ids or
 * categories and back, so each case reads as one line.
 */
#include "state/category_order.h"

#include "state/memory_scope_fixture.h"

namespace zv::test {
namespace {

class CategoryOrderTest : public MemoryScopeTest
{
protected:
    // Skipping empty parts makes "" an empty list instead of a list with one empty id.
    static QStringList ids(const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }
    static QList<Category> categories(const char *text)
    {
        QList<Category> out;
        for (const QString &id : ids(text))
            out.append(Category(CategoryFields{id, id.toUpper(), std::nullopt}));
        return out;
    }
    static QString idsOf(const QList<Category> &list)
    {
        QStringList out;
        for (const Category &c : list)
            out << c.categoryId();
        return out.join(QLatin1Char(' '));
    }
};

// The number 7 is taken as the text "7". The empty array and the series text, which lacks its
// closing bracket, leave their kinds out of the map without spoiling the live order.
TEST_F(CategoryOrderTest, LoadTakesEveryKindWithANonEmptyArray)
{
    m_prefs->setString(QStringLiteral("category_order_live"), QStringLiteral(R"(["3","1",7])"));
    m_prefs->setString(QStringLiteral("category_order_movie"), QStringLiteral("[]"));
    m_prefs->setString(QStringLiteral("category_order_series"), QStringLiteral("[\"2\""));
    const auto orders = scope().read(categoryOrderProvider);
    EXPECT_EQ(orders, (QMap<CatOrderKind, QStringList>{{CatOrderKind::live, {"3", "1", "7"}}}));
}

// A move that has no neighbour to swap with, or an id that is not shown, writes nothing. With "a b
// b c" the first b is moved: it swaps with the second, so the saved list looks unchanged but is
// still written.
TEST_F(CategoryOrderTest, MovesSwapWithTheNeighbourAndSaveTheShownList)
{
    auto &c = scope();
    const auto live = c.listen(categoryOrderProvider, [](const auto *, const auto &) {});
    auto &order = c.read(categoryOrderProvider.notifier());
    const struct
    {
        bool up;
        const char *shown;
        const char *id;
        const char *saved; // nullptr: nothing written
    } cases[] = {
        {true, "a b c", "a", nullptr},
        {false, "a b c", "c", nullptr},
        {true, "a b c", "x", nullptr},
        {false, "", "x", nullptr},
        {true, "a b c", "c", R"(["a","c","b"])"},
        {false, "a b b c", "b", R"(["a","b","b","c"])"},
        {false, "a b c", "a", R"(["b","a","c"])"},
    };
    for (const auto &k : cases) {
        // Clears what the case before wrote; otherwise a case that expects no write would find an
        // old value.
        m_prefs->remove(categoryOrderKey(CatOrderKind::series));
        if (k.up)
            runTask(order.moveUp(CatOrderKind::series, ids(k.shown), QString::fromLatin1(k.id)));
        else
            runTask(order.moveDown(CatOrderKind::series, ids(k.shown), QString::fromLatin1(k.id)));
        const auto stored = m_prefs->getString(categoryOrderKey(CatOrderKind::series));
        if (!k.saved) {
            EXPECT_FALSE(stored) << k.shown << " / " << k.id;
            continue;
        }
        EXPECT_EQ(stored, std::optional<QString>(QString::fromLatin1(k.saved))) << k.shown << " / " << k.id;
    }
    // The state holds the result of the last case, and moving series has not created an entry for
    // live.
    EXPECT_EQ(c.read(categoryOrderProvider).value(CatOrderKind::series), ids("b a c"));
    EXPECT_FALSE(c.read(categoryOrderProvider).contains(CatOrderKind::live));
    EXPECT_EQ(m_syncMarks, 0);
}

// Saved ids that are not in the given list are skipped. An id saved twice counts at its last
// place: "a b a" puts b before a.
TEST_F(CategoryOrderTest, SavedCategoriesComeFirstAndTheRestKeepTheirOrder)
{
    const struct
    {
        const char *saved;
        const char *given;
        const char *result;
    } cases[] = {
        {"", "c a b", "c a b"},
        {"b", "c", "c"},
        {"b a", "c a d b", "b a c d"},
        {"gone b gone2", "c a b", "b c a"},
        {"a b a", "a b c", "b a c"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(idsOf(applyCategoryOrder(ids(k.saved), categories(k.given))), QLatin1String(k.result)) << k.saved << " / " << k.given;
}

} // namespace
} // namespace zv::test
