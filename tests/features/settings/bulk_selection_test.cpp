/*
 * Runs a table of selection steps, each on a fresh BulkSelection, and compares the ids, the count,
 * the mode and the number of change signals. A case first arranges its starting selection, then
 * the signal spy is attached and the step runs, so the signals of the arranging are not counted.
 * Ids are compared as lists, which makes their order part of the result.
 */
#include "features/settings/bulk_selection.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace zv::test {
namespace {

// Each step from one starting selection: what it leaves and how often it told listeners.
TEST(BulkSelection, EachStepLeavesItsSetAndModeAndNotifiesOncePerChange)
{
    const QStringList page{"a", "b", "c", "d"};
    const struct Case
    {
        const char *what;
        std::function<void(BulkSelection &)> arrange;
        std::function<void(BulkSelection &)> step;
        QStringList ids;
        bool active;
        int notifications;
    } cases[] = {
        {"begin with every id gives N of N", [](BulkSelection &) {}, [&](BulkSelection &s) { s.begin(page); }, page, true, 1},
        {"toggle twice restores the set", [&](BulkSelection &s) { s.begin(page); },
         [](BulkSelection &s) {
             // The first toggle removes "b" and the second appends it at the end, so a, b, c, d
             // becomes a, c, d, b: the same set in a new order.
             s.toggle(QStringLiteral("b"));
             s.toggle(QStringLiteral("b"));
         },
         {"a", "c", "d", "b"}, true, 2},
        {"ids keep the order of ticking", [](BulkSelection &s) { s.begin({}); },
         [](BulkSelection &s) {
             for (const char *id : {"c", "a", "d"})
                 s.toggle(QString::fromLatin1(id));
         },
         {"c", "a", "d"}, true, 3},
        {"selectAll replaces the set and keeps the mode", [](BulkSelection &s) { s.begin({"x"}); },
         [&](BulkSelection &s) { s.selectAll(page); }, page, true, 1},
        {"selectNone empties and keeps the mode", [&](BulkSelection &s) { s.begin(page); },
         [](BulkSelection &s) { s.selectNone(); }, {}, true, 1},
        {"cancel empties and leaves the mode", [&](BulkSelection &s) { s.begin(page); }, [](BulkSelection &s) { s.cancel(); }, {},
         false, 1},
        {"what changes nothing stays silent", [&](BulkSelection &s) { s.begin(page); },
         [&](BulkSelection &s) {
             // The selection is already active with these ids, so both calls must leave it as it
             // is and send no signal.
             s.begin(page);
             s.selectAll(page);
         },
         page, true, 0},
        {"duplicates count once", [](BulkSelection &) {}, [](BulkSelection &s) { s.begin({"a", "a", "b"}); }, {"a", "b"}, true, 1},
    };
    for (const Case &c : cases) {
        BulkSelection selection;
        c.arrange(selection);
        QSignalSpy changes(&selection, &BulkSelection::changed);
        c.step(selection);
        EXPECT_EQ(selection.ids(), c.ids) << c.what;
        EXPECT_EQ(selection.count(), c.ids.size()) << c.what;
        EXPECT_EQ(selection.active(), c.active) << c.what;
        EXPECT_EQ(changes.count(), c.notifications) << c.what;
        // Checks the ids that are not selected as well, so isSelected() has to agree with the list
        // in both directions.
        for (const QString &id : page)
            EXPECT_EQ(selection.isSelected(id), c.ids.contains(id)) << c.what << " " << id.toStdString();
    }
}

} // namespace
} // namespace zv::test
