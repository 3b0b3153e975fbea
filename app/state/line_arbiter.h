#pragma once

#include "core/reactive/provider.h"
#include "state/line_ledger.h"

#include <QString>

#include <memory>
#include <optional>

namespace zv {

class LineArbiter;
class ProviderContainer;

// One open use of the device's provider connection, held by the player, the live preview or
// a record-now recording while it streams. Released once; a lease that was released or
// pre-empted ignores later releases.
class LineLease
{
public:
    LineUser user() const { return m_user; }
    int id() const { return m_id; }
    // Null once the arbiter is gone (after a soft restart).
    std::shared_ptr<LineArbiter> arbiter() const { return m_arbiter.lock(); }
    bool released() const { return m_released; }

    void release();

private:
    friend class LineArbiter;
    LineLease(LineUser user, int id, std::weak_ptr<LineArbiter> arbiter);

    LineUser m_user;
    int m_id;
    std::weak_ptr<LineArbiter> m_arbiter;
    bool m_released = false;
};

// Keeps the record of which local component holds the provider connection and logs every
// open, close and overlap ("LINE …"). Observe-only unless enforcing: then a lease is refused
// to a user that does not outrank the holder, and a better-ranked user pre-empts the holder.
// Callers stream either way; a refusal changes nothing but this record.
//
// UI thread only.
class LineArbiter : public std::enable_shared_from_this<LineArbiter>
{
public:
    // Set to true outside the program to enforce; nothing in the program writes it.
    static inline const QString enforcingKey = QStringLiteral("line_arbiter_enforcing");

    static std::shared_ptr<LineArbiter> create(bool enforcing);

    bool enforcing() const { return m_enforcing; }
    // The last lease opened and not closed since.
    std::shared_ptr<LineLease> current() const { return m_current; }
    int nextId() const { return m_nextId; }

    // `detail` names the use for the log: the channel, the recording's title or the playable
    // kind. Null when enforcing refuses the lease.
    std::shared_ptr<LineLease> acquire(LineUser user, const QString &detail);

private:
    friend class LineLease;
    explicit LineArbiter(bool enforcing);

    void releaseLease(const LineLease &lease);
    void log(const QString &event, LineUser user, const QString &detail, const std::optional<QString> &note = std::nullopt) const;

    bool m_enforcing;
    std::shared_ptr<LineLease> m_current;
    int m_nextId = 1;
};

// Start-up step: reads the enforcing switch (missing or unreadable: off), keeps it for the
// arbiter of this process and logs it. Returns the switch.
bool initLineArbiter(ProviderContainer &state);

// The switch initLineArbiter found; tests override it.
extern const Provider<bool> lineArbiterEnforcingProvider;
// Built once, with the switch as it is then.
extern const Provider<std::shared_ptr<LineArbiter>> lineArbiterProvider;

} // namespace zv
