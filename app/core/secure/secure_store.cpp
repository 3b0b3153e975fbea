#include "core/secure/secure_store.h"

#include "core/async/kept_at_exit.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <exception>
#include <utility>

namespace zv {

const QString SecureStore::kIndexKey = QStringLiteral("zelvoview.secure_store.key_names");

namespace {

// The stored list is a JSON array of key names.
std::optional<QStringList> parseIndex(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isString())
            return std::nullopt;
        names.append(v.toString());
    }
    return names;
}

} // namespace

SecureStoreError::SecureStoreError(Kind kind, QString detail)
    : std::runtime_error(detail.toStdString())
    , m_kind(kind)
    , m_detail(std::move(detail))
{
}

QString SecureStoreError::userMessage() const
{
    switch (m_kind) {
    case Kind::NotAvailable:
        return QCoreApplication::translate(
            "SecureStore",
            "Keychain not available. Unlock your keyring or start a keyring service "
            "(such as GNOME Keyring), then try again.");
    case Kind::Failed:
        break;
    }
    return QCoreApplication::translate("SecureStore", "The keychain could not complete the request.");
}

// Holding a Turn is holding the queue; destroying it (also while an exception unwinds) hands
// the queue to the next waiter.
class SecureStore::Turn
{
public:
    explicit Turn(SecureStore *store) : m_store(store) {}
    Turn(Turn &&other) noexcept : m_store(std::exchange(other.m_store, nullptr)) {}
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
    ~Turn()
    {
        if (m_store)
            m_store->passTurn();
    }

private:
    SecureStore *m_store;
};

struct SecureStore::TurnAwaiter
{
    SecureStore *store;

    bool await_ready() const noexcept
    {
        if (store->m_busy)
            return false;
        store->m_busy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        store->m_waiting.push_back(waiter);
        keptAtExit(waiter.address());
    }
    Turn await_resume() const noexcept { return Turn(store); }
};

SecureStore::SecureStore(std::unique_ptr<SecureBackend> backend)
    : m_backend(std::move(backend))
{
}

SecureStore::~SecureStore() = default;

SecureStore::TurnAwaiter SecureStore::waitForTurn()
{
    return TurnAwaiter{this};
}

void SecureStore::passTurn()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The queue stays busy and goes straight to the next waiter, resumed from the event loop
    // rather than from inside the finishing operation's unwinding.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QMetaObject::invokeMethod(&m_context, [next] { next.resume(); }, Qt::QueuedConnection);
}

void SecureStore::refuseReserved(const QString &key)
{
    if (key == kIndexKey)
        throw SecureStoreError(SecureStoreError::Kind::Failed, QStringLiteral("the key %1 is reserved").arg(key));
}

QCoro::Task<QStringList> SecureStore::loadIndex()
{
    // A copy on purpose: QCoro 0.8 moves from a non-const lvalue given to co_return.
    if (m_index)
        co_return QStringList(*m_index);
    const std::optional<QString> raw = co_await m_backend->read(kIndexKey);
    QStringList names;
    if (raw) {
        const auto parsed = parseIndex(*raw);
        if (!parsed)
            throw SecureStoreError(SecureStoreError::Kind::Failed, QStringLiteral("the list of stored keys is damaged"));
        names = *parsed;
    }
    m_index = names;
    co_return names;
}

QCoro::Task<void> SecureStore::saveIndex(QStringList names)
{
    // Until the write is known to have landed, the cached copy cannot be trusted.
    m_index.reset();
    if (names.isEmpty())
        co_await m_backend->remove(kIndexKey);
    else
        co_await m_backend->write(kIndexKey, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names))
                                                                   .toJson(QJsonDocument::Compact)));
    m_index = std::move(names);
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    refuseReserved(key);
    const Turn turn = co_await waitForTurn();
    co_return co_await m_backend->read(std::move(key));
}

QCoro::Task<void> SecureStore::write(QString key, QString value)
{
    refuseReserved(key);
    const Turn turn = co_await waitForTurn();
    QStringList names = co_await loadIndex();
    if (!names.contains(key)) {
        names.append(key);
        names.sort();
        co_await saveIndex(std::move(names));
    }
    co_await m_backend->write(std::move(key), std::move(value));
}

QCoro::Task<void> SecureStore::remove(QString key)
{
    refuseReserved(key);
    const Turn turn = co_await waitForTurn();
    co_await m_backend->remove(key);
    QStringList names = co_await loadIndex();
    if (names.removeAll(key) > 0)
        co_await saveIndex(std::move(names));
}

QCoro::Task<QMap<QString, QString>> SecureStore::readAll()
{
    const Turn turn = co_await waitForTurn();
    const QStringList names = co_await loadIndex();
    QMap<QString, QString> entries;
    for (const QString &name : names) {
        // A listed name without a value is left over from a write that failed; skip it.
        std::optional<QString> value = co_await m_backend->read(name);
        if (value)
            entries.insert(name, std::move(*value));
    }
    co_return entries;
}

QCoro::Task<void> SecureStore::deleteAll()
{
    const Turn turn = co_await waitForTurn();
    m_index.reset();
    const std::optional<QString> raw = co_await m_backend->read(kIndexKey);
    // A damaged list names nothing we could find; dropping it is all that can be done.
    const QStringList names = raw ? parseIndex(*raw).value_or(QStringList()) : QStringList();

    std::exception_ptr firstFailure;
    QStringList left;
    for (const QString &name : names) {
        try {
            co_await m_backend->remove(name);
        } catch (const SecureStoreError &) {
            if (!firstFailure)
                firstFailure = std::current_exception();
            left.append(name);
        }
    }
    co_await saveIndex(std::move(left));
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

} // namespace zv
