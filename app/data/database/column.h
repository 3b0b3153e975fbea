#pragma once

#include <QString>
#include <QVariant>

#include <concepts>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

// One slot of an insert record: absent (the column is not written: its default on insert,
// unchanged on update) or present with a value. For a nullable column T is std::optional<U>,
// so a present std::nullopt writes NULL.
template<typename T>
class Column
{
public:
    Column() = default;
    template<typename U>
        requires std::constructible_from<T, U &&> && (!std::same_as<std::remove_cvref_t<U>, Column>)
    Column(U &&value) : m_value(T(std::forward<U>(value))) {}

    static Column absent() { return {}; }

    bool present() const { return m_value.has_value(); }
    const T &value() const { return *m_value; }
    bool operator==(const Column &) const = default;

private:
    std::optional<T> m_value;
};

// The columns of one write, by SQL column name, in the order they are written. A null
// QVariant is NULL.
using ColumnValues = std::vector<std::pair<QString, QVariant>>;

} // namespace zv
