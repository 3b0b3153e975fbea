#include "state/search/row_batch_queue.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <thread>

namespace zv::test {
namespace {

QList<SearchIndexRow> batchOf(int tag)
{
    SearchIndexRow row;
    row.itemId = QString::number(tag);
    return {row};
}

// Drains the queue on the UI thread, one batch at a time, and gives the tags in order.
QStringList drain(RowBatchQueue &queue)
{
    QStringList tags;
    while (const std::optional<QList<SearchIndexRow>> batch = runTask(queue.next()))
        for (const SearchIndexRow &row : *batch)
            tags.append(row.itemId);
    return tags;
}

TEST(RowBatchQueue, AFastReaderNeverHasMoreThanItsCapacityWaiting)
{
    RowBatchQueue queue(2);
    std::thread reader([&] {
        for (int i = 0; i < 12; ++i)
            queue.push(batchOf(i));
        queue.finish(batchOf(12));
    });
    const QStringList tags = drain(queue);
    reader.join();

    QStringList expected;
    for (int i = 0; i <= 12; ++i)
        expected.append(QString::number(i));
    EXPECT_EQ(tags, expected);
    EXPECT_GE(queue.mostWaiting(), 1);
    EXPECT_LE(queue.mostWaiting(), 2);
}

TEST(RowBatchQueue, StoppingReleasesAWaitingReaderAndAFailureReachesTheConsumer)
{
    {
        RowBatchQueue queue(1);
        std::thread reader([&] {
            for (int i = 0; i < 6; ++i)
                queue.push(batchOf(i));
            queue.finish({});
        });
        ASSERT_TRUE(runTask(queue.next()).has_value());
        queue.stop();
        reader.join(); // the pushes after the stop return at once
        EXPECT_TRUE(queue.stopped());
        EXPECT_EQ(queue.mostWaiting(), 1);
    }
    {
        RowBatchQueue queue(2);
        std::thread reader([&] {
            queue.push(batchOf(0));
            queue.fail(std::make_exception_ptr(std::runtime_error("read failed")));
        });
        reader.join();
        // The batch before the failure still comes, then the failure.
        EXPECT_TRUE(runTask(queue.next()).has_value());
        EXPECT_THROW(runTask(queue.next()), std::runtime_error);
    }
}

} // namespace
} // namespace zv::test
