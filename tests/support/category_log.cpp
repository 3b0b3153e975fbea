/*
 * Captures one logging category through a global Qt message handler, with mutex-guarded state,
 * since messages can come from several threads.
 */
#include "support/category_log.h"

#include <QMutex>

namespace zv::test {

namespace {

struct CategoryLogState
{
    QMutex mutex;
    QByteArray category;
    QStringList lines;
};

CategoryLogState &categoryLogState()
{
    static CategoryLogState state;
    return state;
}

void categoryLogCollect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    CategoryLogState &state = categoryLogState();
    QMutexLocker lock(&state.mutex);
    // Other categories are dropped, and nothing is passed on to the previous handler.
    if (context.category && state.category == context.category)
        state.lines.append(message);
}

} // namespace

CategoryLog::CategoryLog(QByteArray category)
{
    CategoryLogState &state = categoryLogState();
    {
        QMutexLocker lock(&state.mutex);
        // Category and lines are set before the handler goes in, so its first message meets fresh
        // state.
        state.category = std::move(category);
        state.lines.clear();
    }
    m_previous = qInstallMessageHandler(categoryLogCollect);
}

CategoryLog::~CategoryLog()
{
    qInstallMessageHandler(m_previous);
}

QStringList CategoryLog::lines() const
{
    CategoryLogState &state = categoryLogState();
    QMutexLocker lock(&state.mutex);
    return state.lines;
}

} // namespace zv::test
