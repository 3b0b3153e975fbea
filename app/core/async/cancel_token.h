#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

namespace zv {

// Raised by an operation that stopped because its caller cancelled it.
class CancelledError : public std::runtime_error
{
public:
    CancelledError() : std::runtime_error("cancelled") {}
};

// Cooperative cancellation, UI thread only. The caller keeps a CancelSource and hands its
// token down; long operations test it between steps or register a callback that aborts
// their network reply.
class CancelToken
{
public:
    CancelToken() = default; // a token that is never cancelled

    bool isCancelled() const;
    void throwIfCancelled() const;

    // Runs `callback` once when the source cancels (at once if it already has). The returned
    // handle unregisters on destruction, so a finished operation is not called back.
    class Registration
    {
    public:
        Registration() = default;
        Registration(Registration &&) noexcept = default;
        Registration &operator=(Registration &&) noexcept = default;
        ~Registration();

    private:
        friend class CancelToken;
        std::weak_ptr<struct CancelState> m_state;
        int m_id = 0;
    };
    [[nodiscard]] Registration onCancel(std::function<void()> callback) const;

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<struct CancelState> state) : m_state(std::move(state)) {}
    std::shared_ptr<struct CancelState> m_state;
};

class CancelSource
{
public:
    CancelSource();
    CancelToken token() const { return CancelToken(m_state); }
    void cancel();
    bool isCancelled() const;

private:
    std::shared_ptr<struct CancelState> m_state;
};

} // namespace zv
