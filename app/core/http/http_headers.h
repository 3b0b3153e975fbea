#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <initializer_list>
#include <utility>

namespace zv {

// An ordered list of header fields with case-insensitive lookup. Names keep the case they
// were given in; a name may repeat (Set-Cookie).
class HttpHeaders
{
public:
    using Field = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields) : m_fields(fields) {}
    explicit HttpHeaders(QList<Field> fields) : m_fields(std::move(fields)) {}

    // The first field of that name, or `fallback`.
    QByteArray value(QByteArrayView name, const QByteArray &fallback = {}) const;
    QList<QByteArray> values(QByteArrayView name) const;
    bool contains(QByteArrayView name) const;

    // Replaces every field of that name with one field at the place of the first.
    void set(const QByteArray &name, const QByteArray &value);
    void add(const QByteArray &name, const QByteArray &value) { m_fields.append({name, value}); }
    void remove(QByteArrayView name);

    const QList<Field> &fields() const { return m_fields; }
    bool isEmpty() const { return m_fields.isEmpty(); }
    qsizetype size() const { return m_fields.size(); }

    static bool sameName(QByteArrayView a, QByteArrayView b);

private:
    QList<Field> m_fields;
};

} // namespace zv
