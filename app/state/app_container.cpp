/*
 * Owns the program's state container and can swap it for a new one while the engine keeps running.
 * A restart goes in a fixed order: take the database and the overrides from the old container,
 * dispose it, wait for the database to close, then build and attach the replacement.
 */
#include "state/app_container.h"

#include "core/async/timeout.h"
#include "core/reactive/qml_container_link.h"
#include "data/database/app_database.h"
#include "state/state_spine.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>

#include <memory>

namespace zv {

Q_LOGGING_CATEGORY(zvAppContainer, "zv.startup")

namespace {

std::unique_ptr<ProviderContainer> g_container;

} // namespace

ProviderContainer *appContainer()
{
    return g_container.get();
}

ProviderContainer &makeAppContainer(std::vector<Override> overrides)
{
    g_container = std::make_unique<ProviderContainer>(std::move(overrides));
    return *g_container;
}

QCoro::Task<void> restartAppContainer(QQmlEngine &engine)
{
    static constexpr std::chrono::milliseconds kCloseLimit{8'000};
    // The engine may be destroyed during the wait, so it is tested again before anything is
    // attached.
    QPointer<QQmlEngine> alive(&engine);
    ProviderContainer *old = QmlContainerLink::of(engine).container();
    if (!old)
        co_return;
    std::shared_ptr<AppDatabase> db;
    try {
        // The database is taken only if the container already has it, so a restart doesn't open
        // one just to close it.
        if (old->contains(appDatabaseProvider))
            db = old->read(appDatabaseProvider);
    } catch (...) {
        db.reset();
    }
    const std::vector<Override> overrides = old->overrides();
    old->dispose();
    if (db) {
        // The disposal started the close; this joins it.
        auto closing = withTimeout(db->closeOnce(), kCloseLimit);
        try {
            co_await std::move(closing);
        } catch (...) {
            qCWarning(zvAppContainer) << "old database did not close in time";
        }
        db.reset();
    }
    if (!alive)
        co_return;
    ProviderContainer *fresh = nullptr;
    // Assigning the global pointer destroys the program's old container; any other is left to its
    // parent's side.
    if (old == g_container.get()) {
        g_container = std::make_unique<ProviderContainer>(overrides);
        fresh = g_container.get();
    } else {
        if (old->parent())
            old->deleteLater();
        fresh = new ProviderContainer(overrides, alive.data());
    }
    QmlContainerLink::attach(*alive, fresh);
    qCDebug(zvAppContainer) << "state container restarted";
}

} // namespace zv
