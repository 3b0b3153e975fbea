/*
 * Registers one channel handler that turns an incoming "back" into Navigator::maybePop().
 */
#include "core/navigation/back_bridge.h"

#include "core/channels/method_channel.h"
#include "core/navigation/navigator.h"

namespace zv {

namespace {

QCoro::Task<QVariant> nothing()
{
    co_return QVariant();
}

} // namespace

BackBridge::BackBridge(QObject *parent) : QObject(parent)
{
    install();
}

void BackBridge::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    MethodChannel(kChannel, MethodChannel::End::App).setMethodCallHandler([](const QString &method, const QVariant &) {
        if (method == QLatin1String("back")) {
            // Looked up on each call, so the handler follows a change of root navigator.
            Navigator *root = Navigator::rootNavigator();
            // While canPop() is false maybePop() is not reached, so the call does not close an
            // open dialog either.
            if (root && root->canPop())
                root->maybePop();
        }
        return nothing();
    });
}

} // namespace zv
