/*
 * Searches one ordered list from the front, with sameName as the shared test, so lookup,
 * replacement and removal agree on which names match.
 */
#include "core/http/http_headers.h"

namespace zv {

bool HttpHeaders::sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

QByteArray HttpHeaders::value(QByteArrayView name, const QByteArray &fallback) const
{
    for (const auto &[n, v] : m_fields) {
        if (sameName(n, name))
            return v;
    }
    return fallback;
}

QList<QByteArray> HttpHeaders::values(QByteArrayView name) const
{
    QList<QByteArray> out;
    for (const auto &[n, v] : m_fields) {
        if (sameName(n, name))
            out.append(v);
    }
    return out;
}

bool HttpHeaders::contains(QByteArrayView name) const
{
    for (const auto &field : m_fields) {
        if (sameName(field.first, name))
            return true;
    }
    return false;
}

// Setting "A" to 9 on A=1, B=2, a=3 leaves A=9, B=2: the first match is overwritten in place,
// taking the new spelling of the name, and later matches go.
void HttpHeaders::set(const QByteArray &name, const QByteArray &value)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < m_fields.size();) {
        if (sameName(m_fields[i].first, name)) {
            if (first < 0) {
                first = i;
                m_fields[i] = {name, value};
                ++i;
            } else {
                // The index stays put, because the next field has just moved into this position.
                m_fields.removeAt(i);
            }
        } else {
            ++i;
        }
    }
    if (first < 0)
        m_fields.append({name, value});
}

void HttpHeaders::remove(QByteArrayView name)
{
    m_fields.removeIf([name](const Field &f) { return sameName(f.first, name); });
}

} // namespace zv
