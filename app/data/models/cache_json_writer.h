#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace zv {

// Appends compact JSON text to a buffer with keys in the order they are written. The cache
// forms have a fixed key order (QJsonObject would sort them), and long lists are written
// element by element into one buffer, so this writes straight into the caller's bytes.
// Separators are placed automatically; the writer never adds one before its own first token,
// so it can append to a buffer that already holds other text.
class CacheJsonWriter
{
public:
    explicit CacheJsonWriter(QByteArray &out) : m_out(out), m_start(out.size()) {}

    CacheJsonWriter &beginObject();
    CacheJsonWriter &endObject();
    CacheJsonWriter &beginArray();
    CacheJsonWriter &endArray();
    // `name` is an ASCII literal.
    CacheJsonWriter &key(const char *name);
    // A key that is data (an id), escaped like a text value.
    CacheJsonWriter &key(const QString &name);

    CacheJsonWriter &null();
    CacheJsonWriter &value(const QString &text);
    CacheJsonWriter &value(qint64 number);
    // Non-finite reals have no JSON form and are written as null.
    CacheJsonWriter &value(double number);
    CacheJsonWriter &value(bool flag);
    // Nothing is written as null.
    CacheJsonWriter &value(const std::optional<QString> &text);
    CacheJsonWriter &value(std::optional<qint64> number);
    CacheJsonWriter &value(std::optional<double> number);

    // `key: value` only when the value is present.
    CacheJsonWriter &optionalField(const char *name, const std::optional<QString> &text);
    CacheJsonWriter &field(const char *name, const std::optional<QString> &text)
    {
        return key(name).value(text);
    }
    CacheJsonWriter &field(const char *name, const QString &text) { return key(name).value(text); }
    CacheJsonWriter &field(const char *name, std::optional<qint64> n) { return key(name).value(n); }
    CacheJsonWriter &field(const char *name, std::optional<double> n) { return key(name).value(n); }
    CacheJsonWriter &field(const char *name, qint64 n) { return key(name).value(n); }
    CacheJsonWriter &field(const char *name, bool flag) { return key(name).value(flag); }
    // A map of texts as an object, in key order.
    CacheJsonWriter &value(const QMap<QString, QString> &map);

private:
    void separate();
    void appendString(const QString &text);

    QByteArray &m_out;
    const qsizetype m_start;
};

} // namespace zv
