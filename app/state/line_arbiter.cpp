/*
 * Tracks one current lease on the provider connection and logs what happens to it. acquire
 * compares the new user with the holder, then either refuses, marks the holder released, or notes
 * an overlap, and unless it refused stores the new lease as current. A lease points back to its
 * arbiter weakly and reports its release there. The enforcing switch is read by initLineArbiter
 * into a process-wide flag, which the providers use when the arbiter is built, so that step has to
 * run before the arbiter is first read.
 */
#include "state/line_arbiter.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "state/active_content.h"

#include <QLoggingCategory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcLines, "zv.state.lines")

// Kept for the whole process, so the arbiter of a soft-restarted scope enforces as the first did.
bool enforcingAtStart = false;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

LineLease::LineLease(LineUser user, int id, std::weak_ptr<LineArbiter> arbiter)
    : m_user(user), m_id(id), m_arbiter(std::move(arbiter))
{
}

void LineLease::release()
{
    if (m_released)
        return;
    m_released = true;
    if (const auto arbiter = m_arbiter.lock())
        arbiter->releaseLease(*this);
}

LineArbiter::LineArbiter(bool enforcing) : m_enforcing(enforcing) {}

std::shared_ptr<LineArbiter> LineArbiter::create(bool enforcing)
{
    // The constructor is private, so std::make_shared cannot call it; acquire needs shared
    // ownership for weak_from_this to give leases a live pointer.
    return std::shared_ptr<LineArbiter>(new LineArbiter(enforcing));
}

std::shared_ptr<LineLease> LineArbiter::acquire(LineUser user, const QString &detail)
{
    const std::shared_ptr<LineLease> holder = m_current && !m_current->released() ? m_current : nullptr;
    if (holder && m_enforcing) {
        // The declaration order of LineUser is the rank, best first.
        if (user >= holder->user()) {
            log(QStringLiteral("REFUSED"), user, detail, QStringLiteral("held by ") + lineUserName(holder->user()));
            return nullptr;
        }
        log(QStringLiteral("PREEMPT"), user, detail, QStringLiteral("taking from ") + lineUserName(holder->user()));
        // The flag is set directly instead of through release(), so no CLOSE is logged and the old
        // holder's later release() returns early without touching the new lease.
        holder->m_released = true;
    } else if (holder) {
        log(QStringLiteral("OVERLAP"), user, detail,
            QStringLiteral("ALSO HELD BY ") + lineUserName(holder->user()) + QString::fromUtf8(" — active=2"));
    }
    m_current = std::shared_ptr<LineLease>(new LineLease(user, m_nextId++, weak_from_this()));
    log(QStringLiteral("OPEN"), user, detail);
    return m_current;
}

void LineArbiter::releaseLease(const LineLease &lease)
{
    // After an overlap an older lease may close while a newer one is current. With lease 2
    // current, closing lease 1 leaves m_current alone and the CLOSE line still says active=true.
    if (m_current && m_current->id() == lease.id())
        m_current.reset();
    log(QStringLiteral("CLOSE"), lease.user(), QString());
}

void LineArbiter::log(const QString &event, LineUser user, const QString &detail, const std::optional<QString> &note) const
{
    QString line = QStringLiteral("LINE ") + event + QStringLiteral(" user=") + lineUserName(user) + QStringLiteral(" active=")
                   + boolText(m_current != nullptr);
    if (!detail.isEmpty())
        line += QLatin1Char(' ') + detail;
    if (note)
        line += QString::fromUtf8(" — ") + *note;
    if (!m_enforcing)
        line += QStringLiteral(" [observe-only]");
    qCDebug(lcLines).noquote() << line;
}

bool initLineArbiter(ProviderContainer &state)
{
    bool enforcing = false;
    try {
        const PreferencesStore *prefs = state.read(preferencesStoreProvider);
        enforcing = prefs && prefs->getBool(LineArbiter::enforcingKey).value_or(false);
    } catch (...) {
        enforcing = false;
    }
    enforcingAtStart = enforcing;
    qCDebug(lcLines).noquote() << QStringLiteral("LINE ARBITER enforcing=") + boolText(enforcing);
    return enforcing;
}

const Provider<bool> lineArbiterEnforcingProvider =
    Provider<bool>([](Ref &) { return enforcingAtStart; }).named("lineArbiterEnforcingProvider");

const Provider<std::shared_ptr<LineArbiter>> lineArbiterProvider =
    Provider<std::shared_ptr<LineArbiter>>([](Ref &ref) { return LineArbiter::create(ref.read(lineArbiterEnforcingProvider)); })
        .named("lineArbiterProvider");

} // namespace zv
