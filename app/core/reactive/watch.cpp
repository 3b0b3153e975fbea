/*
 * Turns a provider name and args into a live subscription and mirrors the delivered snapshots into
 * QML properties. A change of name, args or the engine's container leads to subscribe(), which
 * drops the old subscription before it looks up the new one. Failures take the same way through
 * apply(), so QML sees them as an error text.
 */
#include "core/reactive/watch.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"

#include <QQmlInfo>

namespace zv {

Watch::Watch(QObject *parent) : QObject(parent) {}

Watch::~Watch()
{
    unsubscribe();
}

void Watch::setProvider(const QString &provider)
{
    if (provider == m_provider)
        return;
    m_provider = provider;
    Q_EMIT providerChanged();
    subscribe();
}

void Watch::setArgs(const QVariant &args)
{
    if (args == m_args)
        return;
    m_args = args;
    Q_EMIT argsChanged();
    subscribe();
}

void Watch::componentComplete()
{
    // Until this is set subscribe() returns early, so setting provider and args during creation
    // does not subscribe once for each.
    m_complete = true;
    if (QQmlEngine *engine = qmlEngine(this))
        connect(&QmlContainerLink::of(*engine), &QmlContainerLink::containerChanged, this, &Watch::subscribe);
    subscribe();
}

void Watch::unsubscribe()
{
    m_subscription.close();
    disconnect(m_disposeConnection);
    m_container = nullptr;
}

void Watch::subscribe()
{
    // The old holder is let go first; if it auto-disposes, that happens only on the next turn,
    // so switching between keys of a family does not thrash.
    unsubscribe();
    if (!m_complete || m_provider.isEmpty())
        return;
    const auto *entry = QmlHolderRegistry::instance().find(m_provider);
    if (!entry) {
        fail(QStringLiteral("unknown provider \"%1\"").arg(m_provider));
        return;
    }
    ProviderContainer *container = QmlContainerLink::containerOf(this);
    if (!container || container->isDisposed()) {
        fail(QStringLiteral("no provider container attached to this engine"));
        return;
    }
    m_container = container;
    // Ends the subscription when the container announces its disposal; one attached later
    // subscribes again through containerChanged.
    m_disposeConnection = connect(container, &ProviderContainer::aboutToDispose, this, &Watch::unsubscribe);
    try {
        // Entries made by add() listen with Fire::Immediately, so apply() may run before
        // m_subscription is assigned.
        m_subscription = (*entry)(*container, m_args, [this](const QmlSnapshot &next) { apply(next); });
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void Watch::fail(const QString &message)
{
    qmlWarning(this).noquote() << message;
    apply(QmlSnapshot{QVariant(), false, false, message});
}

void Watch::apply(const QmlSnapshot &next)
{
    // The whole state is replaced before the first signal, so a handler of one property already
    // reads the new values of the others.
    const QmlSnapshot previous = std::exchange(m_state, next);
    // QVariant's == is false for types without a registered comparison; those always announce.
    if (!(previous.value == next.value) || previous.value.metaType() != next.value.metaType())
        Q_EMIT valueChanged();
    if (previous.loading != next.loading)
        Q_EMIT loadingChanged();
    if (previous.error != next.error)
        Q_EMIT errorChanged();
    if (previous.hasValue != next.hasValue)
        Q_EMIT hasValueChanged();
}

} // namespace zv
