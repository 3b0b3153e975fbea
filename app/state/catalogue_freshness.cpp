/*
 * Turns bursts of repository revalidations into spaced increments of one refresh tick, and picks
 * out the categories worth loading early. The bridge provider connects the repository's signal to
 * a RevalidationBridge, which sleeps for the time revalidationWait gives and then adds 1 to the
 * tick. Signals that arrive during the sleep are absorbed by the bump already pending.
 */
#include "state/catalogue_freshness.h"

#include "core/async/clock.h"
#include "core/reactive/ref.h"
#include "core/shell/device_tier.h"
#include "data/repositories/content_repository.h"
#include "state/memory_services.h"

#include <QRegularExpression>

#include <memory>

namespace zv {

namespace {

constexpr std::chrono::milliseconds kFirstBumpDelay{2000};
constexpr std::chrono::milliseconds kBumpSpacing{60000};

std::int64_t monotonicMs(const Clock &clock)
{
    return clock.monotonicMicros() / 1000;
}

// One pending bump at a time; forgets everything when its holder goes.
class RevalidationBridge : public std::enable_shared_from_this<RevalidationBridge>
{
public:
    RevalidationBridge(Ref ref, Clock &clock) : m_ref(std::move(ref)), m_clock(clock) {}

    void revalidated()
    {
        if (m_pending || m_stopped)
            return;
        m_pending = true;
        const auto delay = revalidationWait(m_lastBumpMs, monotonicMs(m_clock));
        // The task holds the bridge weakly, so a sleeping bump does not keep it alive; the clock
        // is passed separately because the sleep starts before the bridge is locked.
        detail::detachTask(bumpAfter(weak_from_this(), &m_clock, delay), "catalogue refresh bump");
    }

    void stop() { m_stopped = true; }

private:
    static QCoro::Task<void> bumpAfter(std::weak_ptr<RevalidationBridge> weak, Clock *clock, std::chrono::milliseconds delay)
    {
        auto sleeping = clock->sleep(delay);
        co_await std::move(sleeping);
        const auto bridge = weak.lock();
        if (!bridge || bridge->m_stopped)
            co_return;
        bridge->bump();
    }

    void bump()
    {
        // Cleared before the tick changes, so a revalidation set off by the reload itself can
        // schedule the next bump.
        m_pending = false;
        m_lastBumpMs = monotonicMs(m_clock);
        m_ref.set(catalogueRefreshTickProvider, m_ref.read(catalogueRefreshTickProvider) + 1);
    }

    Ref m_ref;
    Clock &m_clock;
    bool m_pending = false;
    bool m_stopped = false;
    std::optional<std::int64_t> m_lastBumpMs;
};

} // namespace

int maxFreshCategories()
{
    const int ramMb = DeviceTier::ready() ? DeviceTier::ramMb() : 0;
    // An unknown size counts as 0, falls outside 1 to 1599 and gets the larger cap.
    return ramMb >= 1 && ramMb <= 1599 ? kMaxFreshCategoriesLowMemory : kMaxFreshCategories;
}

bool isFreshCategoryName(const QString &name)
{
    // The word boundaries let "Newest films" and "Sport" match but not "News".
    static const QRegularExpression freshName(QStringLiteral("\\b(new(est)?|added|recent(ly)?|latest|sports?)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    return freshName.match(name).hasMatch();
}

std::chrono::milliseconds revalidationWait(std::optional<std::int64_t> lastBumpMs, std::int64_t nowMs)
{
    if (!lastBumpMs)
        return kFirstBumpDelay;
    const std::chrono::milliseconds since(nowMs - *lastBumpMs);
    if (since >= kBumpSpacing)
        return kFirstBumpDelay;
    // A bump 10 s ago gives 60000 - 10000 = 50000 ms; one 59.5 s ago leaves 500 ms, which is
    // raised to 2000.
    return std::max(kBumpSpacing - since, kFirstBumpDelay);
}

const SettableProvider<int> catalogueRefreshTickProvider = SettableProvider<int>(0).named("catalogueRefreshTickProvider");

const Provider<std::monostate> catalogueRevalidationBridgeProvider =
    Provider<std::monostate>([](Ref &ref) {
        auto bridge = std::make_shared<RevalidationBridge>(ref, *ref.watch(memoryClockProvider));
        ref.onDispose(QObject::connect(&ContentRepository::revalidated(), &ObservableBase::changed, [bridge] { bridge->revalidated(); }));
        ref.onDispose([bridge] { bridge->stop(); });
        return std::monostate{};
    }).named("catalogueRevalidationBridgeProvider");

} // namespace zv
