#include "data/models/cache_json_writer.h"

#include <charconv>
#include <cmath>

namespace zv {

void CacheJsonWriter::separate()
{
    if (m_out.size() <= m_start)
        return;
    const char last = m_out.back();
    if (last != '{' && last != '[' && last != ':')
        m_out.append(',');
}

CacheJsonWriter &CacheJsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    return *this;
}

CacheJsonWriter &CacheJsonWriter::endObject()
{
    m_out.append('}');
    return *this;
}

CacheJsonWriter &CacheJsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    return *this;
}

CacheJsonWriter &CacheJsonWriter::endArray()
{
    m_out.append(']');
    return *this;
}

CacheJsonWriter &CacheJsonWriter::key(const char *name)
{
    separate();
    m_out.append('"').append(name).append("\":");
    return *this;
}

CacheJsonWriter &CacheJsonWriter::key(const QString &name)
{
    separate();
    appendString(name);
    m_out.append(':');
    return *this;
}

CacheJsonWriter &CacheJsonWriter::null()
{
    separate();
    m_out.append("null");
    return *this;
}

CacheJsonWriter &CacheJsonWriter::value(const QString &text)
{
    separate();
    appendString(text);
    return *this;
}

CacheJsonWriter &CacheJsonWriter::value(qint64 number)
{
    separate();
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    m_out.append(digits, result.ptr - digits);
    return *this;
}

CacheJsonWriter &CacheJsonWriter::value(double number)
{
    if (!std::isfinite(number))
        return null();
    separate();
    // Shortest text that reads back as the same double.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    m_out.append(digits, result.ptr - digits);
    return *this;
}

CacheJsonWriter &CacheJsonWriter::value(bool flag)
{
    separate();
    m_out.append(flag ? "true" : "false");
    return *this;
}

CacheJsonWriter &CacheJsonWriter::value(const std::optional<QString> &text)
{
    return text ? value(*text) : null();
}

CacheJsonWriter &CacheJsonWriter::value(std::optional<qint64> number)
{
    return number ? value(*number) : null();
}

CacheJsonWriter &CacheJsonWriter::value(std::optional<double> number)
{
    return number ? value(*number) : null();
}

CacheJsonWriter &CacheJsonWriter::value(const QMap<QString, QString> &map)
{
    beginObject();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        separate();
        appendString(it.key());
        m_out.append(':');
        appendString(it.value());
    }
    return endObject();
}

CacheJsonWriter &CacheJsonWriter::optionalField(const char *name, const std::optional<QString> &text)
{
    if (text)
        key(name).value(*text);
    return *this;
}

// UTF-16 to UTF-8 with JSON escapes, written straight into the buffer; a lone surrogate
// becomes U+FFFD. One UTF-16 unit takes at most six bytes (a \u escape).
void CacheJsonWriter::appendString(const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const qsizetype start = m_out.size();
    m_out.resize(start + text.size() * 6 + 2);
    char *dst = m_out.data() + start;
    *dst++ = '"';
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *dst++ = static_cast<char>(c);
                continue;
            }
            *dst++ = '\\';
            switch (c) {
            case '"': *dst++ = '"'; break;
            case '\\': *dst++ = '\\'; break;
            case '\n': *dst++ = 'n'; break;
            case '\r': *dst++ = 'r'; break;
            case '\t': *dst++ = 't'; break;
            case '\b': *dst++ = 'b'; break;
            case '\f': *dst++ = 'f'; break;
            default:
                *dst++ = 'u';
                *dst++ = '0';
                *dst++ = '0';
                *dst++ = hex[c >> 4];
                *dst++ = hex[c & 0xF];
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *dst++ = static_cast<char>(0xC0 | (c >> 6));
            *dst++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *dst++ = static_cast<char>(0xE0 | (c >> 12));
            *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *dst++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *dst++ = static_cast<char>(0xF0 | (c >> 18));
            *dst++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *dst++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    *dst++ = '"';
    m_out.truncate(dst - m_out.constData());
}

} // namespace zv
