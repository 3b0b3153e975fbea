#pragma once

#include "core/async/ready_latch.h"
#include "core/reactive/family.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>

#include <deque>
#include <optional>

namespace zv {

// Where a poster card turns when an item's own poster is missing or broken: each holder finds
// a poster address by another route, or none. None of them reports an error; every failure,
// time-out or odd answer is none. Each is a family dropped one turn after its last watcher, so
// a card's controller watches the member for its item:
//
//     m_ref.bind([this] { show(m_ref.watch(moviePosterFallbackProvider(m_streamId))); });
//
// UI thread only.

// A poster address, or none.
using PosterLookup = AsyncProvider<std::optional<QString>>;

// A title a friend shared: its kind ("movie" or "series"), its id in the sharer's catalogue
// and its name.
struct SharePosterKey
{
    QString kind;
    QString refId;
    QString title;
    bool operator==(const SharePosterKey &) const = default;
};
size_t qHash(const SharePosterKey &key, size_t seed = 0) noexcept;

// A title to ask the maker's poster directory for.
struct ExternalPosterKey
{
    bool isSeries = false;
    QString title;
    bool operator==(const ExternalPosterKey &) const = default;
};
size_t qHash(const ExternalPosterKey &key, size_t seed = 0) noexcept;

// The detail record of a shared film or series in the active playlist, used only when its name
// agrees with the shared title: the same id in this catalogue may name another title.
extern const Family<SharePosterKey, PosterLookup> sharePosterProvider;
// The detail record of a film (by stream id) or a series (by series id) of the active playlist:
// its poster, else its backdrop.
extern const Family<QString, PosterLookup> moviePosterFallbackProvider;
extern const Family<QString, PosterLookup> seriesPosterFallbackProvider;
// The maker's poster directory. Depends on no other holder, so its answers outlive a change of
// the active playlist.
extern const Family<ExternalPosterKey, PosterLookup> externalPosterProvider;
// The best title match among the films, or the series, of the active playlist's search index.
// Local reads only: they never wait at the gate.
extern const Family<QString, PosterLookup> catalogPosterByTitleProvider;
extern const Family<QString, PosterLookup> catalogSeriesPosterByTitleProvider;

// Lets at most `capacity` lookups use the network at once; the others wait in arrival order.
// A released slot passes straight to the oldest waiter, so a newcomer arriving meanwhile cannot
// take it and run one over the limit. UI thread only.
class PosterGate
{
public:
    static constexpr int kCapacity = 6;

    explicit PosterGate(int capacity = kCapacity);
    PosterGate(const PosterGate &) = delete;
    PosterGate &operator=(const PosterGate &) = delete;

    // Completes once the caller holds a slot.
    QCoro::Task<void> acquire();
    void release();

    int inUse() const { return m_inUse; }
    int waiting() const { return int(m_waiters.size()); }

    // An acquired slot, given back when it goes.
    class Slot
    {
    public:
        explicit Slot(PosterGate &gate) : m_gate(gate) {}
        ~Slot() { m_gate.release(); }
        Slot(const Slot &) = delete;
        Slot &operator=(const Slot &) = delete;

    private:
        PosterGate &m_gate;
    };

private:
    const int m_capacity;
    int m_inUse = 0;
    std::deque<ReadyLatch> m_waiters;
};

// The one gate of every network lookup above, for the whole process.
PosterGate &posterGate();

} // namespace zv
