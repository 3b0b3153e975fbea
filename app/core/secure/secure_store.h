#pragma once

#include "core/secure/secure_backend.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

namespace zv {

// The secrets of the program (credentials, device keys) over a SecureBackend. Every operation
// waits for its turn on one queue, so they run one at a time in call order; an operation that
// fails releases its turn like any other.
//
// Keychains cannot list their entries, so the store keeps the names of its keys (names only,
// never values) in the backend itself under kIndexKey, and serves readAll and deleteAll from
// that list. The list is written before a new value and trimmed after a delete, so it names at
// least every key that holds a value.
//
// UI thread only. Operations throw SecureStoreError. Destroy a store only when no operation is
// under way.
class SecureStore
{
public:
    explicit SecureStore(std::unique_ptr<SecureBackend> backend);
    ~SecureStore();
    SecureStore(const SecureStore &) = delete;
    SecureStore &operator=(const SecureStore &) = delete;

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<void> remove(QString key);
    // Every entry the store wrote and has not deleted.
    QCoro::Task<QMap<QString, QString>> readAll();
    // Deletes every entry; when some cannot be deleted the others still are, and the first
    // failure is thrown at the end. A damaged key list is dropped.
    QCoro::Task<void> deleteAll();

    SecureBackend &backend() { return *m_backend; }

    // The reserved key of the list of names; refused as an ordinary key.
    static const QString kIndexKey;

private:
    class Turn;
    struct TurnAwaiter;
    TurnAwaiter waitForTurn();
    void passTurn();

    static void refuseReserved(const QString &key);
    QCoro::Task<QStringList> loadIndex();
    QCoro::Task<void> saveIndex(QStringList names);

    std::unique_ptr<SecureBackend> m_backend;
    std::optional<QStringList> m_index; // cached copy of the stored list
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    QObject m_context; // resumes waiters from the event loop; queued resumes die with it
};

} // namespace zv
