#pragma once

#include "core/async/ready_latch.h"

#include <QCoroTask>

#include <memory>

namespace zv {

// How many jobs of one kind are still under way, with a wait for the moment none is: the
// engines a player is still disposing, say, before another player may open the same line.
// UI thread only.
class SettleCount
{
public:
    void add();
    void done();
    bool idle() const { return m_count == 0; }
    // Completes once the jobs under way now and any added meanwhile are all done; at once when
    // none is.
    QCoro::Task<void> settled() const;

private:
    int m_count = 0;
    std::shared_ptr<ReadyLatch> m_idle;
};

} // namespace zv
