/*
 * Shares one CancelState between a source and its tokens, so a cancel shows through each token at
 * once. Callbacks run synchronously inside cancel(), in the order they were registered, because
 * the map is sorted by rising id.
 */
#include "core/async/cancel_token.h"

#include <map>

namespace zv {

struct CancelState
{
    bool cancelled = false;
    int nextId = 1;
    std::map<int, std::function<void()>> callbacks;
};

bool CancelToken::isCancelled() const { return m_state && m_state->cancelled; }

void CancelToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancelledError();
}

CancelToken::Registration::~Registration()
{
    if (auto state = m_state.lock())
        state->callbacks.erase(m_id);
}

CancelToken::Registration CancelToken::onCancel(std::function<void()> callback) const
{
    Registration reg;
    if (!m_state)
        return reg;
    if (m_state->cancelled) {
        callback();
        return reg;
    }
    reg.m_state = m_state;
    reg.m_id = m_state->nextId++;
    m_state->callbacks.emplace(reg.m_id, std::move(callback));
    return reg;
}

CancelSource::CancelSource() : m_state(std::make_shared<CancelState>()) {}

void CancelSource::cancel()
{
    if (m_state->cancelled)
        return;
    // Set before the callbacks run, so a nested cancel() returns early and a nested onCancel()
    // runs its callback at once.
    m_state->cancelled = true;
    // Callbacks may drop their own registration; run from a copy.
    auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (auto &[id, cb] : callbacks)
        cb();
}

bool CancelSource::isCancelled() const { return m_state->cancelled; }

} // namespace zv
