#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace zv {

// The text of an error for logs and views: what() of a std::exception, else a fixed phrase.
QString describeError(const std::exception_ptr &error);

// Loading / error state shared by every AsyncValue<T>. Kept out of the template so the QML
// bridge and logs can read it without knowing T.
class AsyncStatus
{
public:
    // True while a build is running; previous data (hasValue) may still be shown meanwhile.
    bool isLoading() const { return m_loading; }
    bool hasError() const { return static_cast<bool>(m_error); }
    const std::exception_ptr &error() const { return m_error; }
    QString errorText() const { return m_error ? describeError(m_error) : QString(); }
    // Which holders the error passed through, innermost first, one per line.
    const QString &stack() const { return m_stack; }

protected:
    bool m_loading = true;
    std::exception_ptr m_error;
    QString m_stack;
};

// What an asynchronous holder yields: loading, data or error (with its stack). A reload keeps
// the previous data, so isLoading() and hasValue() can both be true.
template<typename T>
class AsyncValue : public AsyncStatus
{
public:
    using ValueType = T;

    AsyncValue() = default; // loading, nothing known yet

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_loading = false;
        v.m_data.emplace(std::move(value));
        return v;
    }
    static AsyncValue failure(std::exception_ptr error, QString stack = {})
    {
        AsyncValue v;
        v.m_loading = false;
        v.m_error = std::move(error);
        v.m_stack = std::move(stack);
        return v;
    }

    // This state marked as loading again; the previous data and error stay readable.
    AsyncValue reloading() const
    {
        AsyncValue v = *this;
        v.m_loading = true;
        return v;
    }

    // This state with the data of `earlier` (an earlier success) readable beside it, as holders
    // do that keep what they had while a refetch fails.
    AsyncValue withDataOf(const AsyncValue &earlier) const
    {
        AsyncValue v = *this;
        if (!v.m_data && earlier.m_data)
            v.m_data = earlier.m_data;
        return v;
    }

    bool hasValue() const { return m_data.has_value(); }
    const T *valueOrNull() const { return m_data ? &*m_data : nullptr; }
    T valueOr(T fallback) const { return m_data ? *m_data : std::move(fallback); }

    // The data. Rethrows the error when there is one; throws std::logic_error when nothing is known.
    const T &requireValue() const
    {
        if (m_error && !m_loading)
            std::rethrow_exception(m_error);
        if (!m_data)
            throw std::logic_error("value not loaded yet");
        return *m_data;
    }

    // Maps the data and passes loading and error on unchanged (with the same stack).
    template<typename F>
    auto whenData(F &&map) const -> AsyncValue<std::remove_cvref_t<std::invoke_result_t<F, const T &>>>
    {
        AsyncValue<std::remove_cvref_t<std::invoke_result_t<F, const T &>>> out;
        out.m_loading = m_loading;
        out.m_error = m_error;
        out.m_stack = m_stack;
        if (m_data)
            out.m_data.emplace(std::forward<F>(map)(*m_data));
        return out;
    }

    // Picks one branch: loading first (even with previous data), then error, then data.
    template<typename OnData, typename OnError, typename OnLoading>
    auto when(OnData &&onData, OnError &&onError, OnLoading &&onLoading) const
    {
        if (m_loading)
            return onLoading();
        if (m_error)
            return onError(m_error, m_stack);
        return onData(*m_data);
    }

    friend bool operator==(const AsyncValue &a, const AsyncValue &b)
        requires std::equality_comparable<T>
    {
        return a.m_loading == b.m_loading && a.m_error == b.m_error && a.m_data == b.m_data;
    }

private:
    template<typename U>
    friend class AsyncValue;

    std::optional<T> m_data;
};

} // namespace zv
