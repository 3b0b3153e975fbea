#pragma once

#include <memory>

namespace zv {

// Held by an object whose coroutines may outlive it. A coroutine takes a LifeCheck before
// its first co_await and tests it after each one: once the owner is gone the check is false
// and the coroutine must return without touching the owner.
//
//     const auto alive = m_life.check();
//     auto rows = co_await db.query(...);
//     if (!alive) co_return;
class LifeCheck
{
public:
    LifeCheck() = default;
    explicit operator bool() const { return !m_token.expired(); }
    bool alive() const { return !m_token.expired(); }

private:
    friend class LifeGuard;
    explicit LifeCheck(std::weak_ptr<const int> token) : m_token(std::move(token)) {}
    std::weak_ptr<const int> m_token;
};

class LifeGuard
{
public:
    LifeGuard() : m_token(std::make_shared<const int>(0)) {}
    LifeGuard(const LifeGuard &) = delete;
    LifeGuard &operator=(const LifeGuard &) = delete;

    LifeCheck check() const { return LifeCheck(m_token); }
    // Ends every check taken so far; later checks are valid again.
    void reset() { m_token = std::make_shared<const int>(0); }

private:
    std::shared_ptr<const int> m_token;
};

} // namespace zv
