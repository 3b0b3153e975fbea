/*
 * Reduces a handled error to its text and hands it, with the context, to the one listener,
 * synchronously on the reporting thread. With no listener set the report is dropped; `stack` is
 * not passed on.
 */
#include "core/error_reporting/capture_silent.h"

#include <QMutex>

namespace zv {

namespace {

QMutex &listenerLock()
{
    static QMutex lock;
    return lock;
}

SilentReportListener &listener()
{
    static SilentReportListener heard;
    return heard;
}

void tell(const QString &context, const QString &error) noexcept
{
    try {
        // The lock is held during the call and is not recursive, so a listener must not report or
        // replace the listener itself.
        QMutexLocker locked(&listenerLock());
        if (listener())
            listener()(context, error);
    } catch (...) {
    }
}

} // namespace

void captureSilent(std::exception_ptr error, const QString &stack, const QString &context) noexcept
{
    Q_UNUSED(stack);
    QString text;
    try {
        // A null pointer or a non-standard exception is still reported, with empty text.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &thrown) {
        text = QString::fromUtf8(thrown.what());
    } catch (...) {
    }
    tell(context, text);
}

void captureSilent(const std::exception &error, const QString &stack, const QString &context) noexcept
{
    Q_UNUSED(stack);
    tell(context, QString::fromUtf8(error.what()));
}

void setSilentReportListener(SilentReportListener heard)
{
    QMutexLocker locked(&listenerLock());
    listener() = std::move(heard);
}

} // namespace zv
