#include "data/models/parse_helpers.h"

#include <QDateTime>
#include <QJsonDocument>

#include <charconv>
#include <cmath>
#include <limits>

namespace zv {

namespace {

constexpr qint64 kNoInteger = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRuntimeSecs = 43200;
// Reals at or beyond 2^63 have no int64 truncation.
constexpr double kIntLimit = 9223372036854775808.0;

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<qint64> truncated(double d)
{
    if (!std::isfinite(d) || d >= kIntLimit || d < -kIntLimit)
        return std::nullopt;
    return static_cast<qint64>(d);
}

// Optional sign, then decimal digits or "0x" and hex digits; nothing on overflow.
std::optional<qint64> parseIntegerStrict(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    // Accumulate negatively so that the int64 minimum is reachable.
    qint64 value = 0;
    const qint64 limit = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const int digit = hexValue(text[i].unicode());
        if (digit < 0 || digit >= base)
            return std::nullopt;
        if (value < (limit + digit) / base)
            return std::nullopt;
        value = value * base - digit;
    }
    if (!negative) {
        if (value == limit)
            return std::nullopt;
        value = -value;
    }
    return value;
}

// Sign, digits with an optional fraction, optional exponent; or NaN / Infinity.
bool isRealText(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const QStringView rest = text.mid(i);
    if (rest == u"NaN" || rest == u"Infinity")
        return true;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

std::optional<QString> textIfAny(const QJsonValue &value)
{
    if (value.isString()) {
        QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    return jsonTextForm(value);
}

// Index of the first run of four ASCII digits, or -1.
qsizetype fourDigitRun(QStringView text)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        run = isAsciiDigit(text[i]) ? run + 1 : 0;
        if (run == 4)
            return i - 3;
    }
    return -1;
}

bool isBase64Shaped(const QString &text)
{
    if (text.isEmpty() || text.size() % 4 != 0)
        return false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!alphabet)
            break;
    }
    if (i == 0)
        return false;
    for (; i < n; ++i) {
        if (text[i] != u'=')
            return false;
    }
    return true;
}

std::optional<qint64> inRuntimeRange(std::optional<qint64> secs)
{
    if (secs && *secs >= 1 && *secs <= kMaxRuntimeSecs)
        return secs;
    return std::nullopt;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

std::optional<QString> jsonTextForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const qint64 integral = value.toInteger(kNoInteger);
        if (integral != kNoInteger)
            return QString::number(integral);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

std::optional<QString> parseString(const QJsonValue &value)
{
    return textIfAny(value);
}

std::optional<QString> parseFirstString(const QJsonObject &object,
                                        std::initializer_list<QLatin1StringView> keys)
{
    for (const QLatin1StringView key : keys) {
        if (auto text = textIfAny(object.value(key)))
            return text;
    }
    return std::nullopt;
}

std::optional<qint64> parseIntText(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (auto integer = parseIntegerStrict(text))
        return integer;
    if (auto real = parseDoubleText(text))
        return truncated(*real);
    return std::nullopt;
}

std::optional<double> parseDoubleText(QStringView text)
{
    if (!isRealText(text))
        return std::nullopt;
    QStringView body = text;
    double sign = 1.0;
    if (body.startsWith(u'+') || body.startsWith(u'-')) {
        sign = body.startsWith(u'-') ? -1.0 : 1.0;
        body = body.mid(1);
    }
    if (body == u"NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (body == u"Infinity")
        return sign * std::numeric_limits<double>::infinity();
    const QByteArray ascii = body.toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    // Out-of-range readings become infinities or zero, as a real reader would give them.
    if (error == std::errc::result_out_of_range) {
        const qsizetype e = ascii.indexOf('e') >= 0 ? ascii.indexOf('e') : ascii.indexOf('E');
        const bool tiny = e >= 0 && ascii.at(e + 1) == '-';
        return sign * (tiny ? 0.0 : std::numeric_limits<double>::infinity());
    }
    if (error != std::errc() || end != ascii.constData() + ascii.size())
        return std::nullopt;
    return sign * value;
}

std::optional<qint64> parseInt(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const qint64 integral = value.toInteger(kNoInteger);
        if (integral != kNoInteger)
            return integral;
        return truncated(value.toDouble());
    }
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::String:
        return parseIntText(QStringView(value.toString()).trimmed());
    default:
        return std::nullopt;
    }
}

std::optional<double> parseDouble(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String: {
        const QString text = value.toString();
        const QStringView trimmed = QStringView(text).trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        return parseDoubleText(trimmed);
    }
    default:
        return std::nullopt;
    }
}

bool parseBool(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String: {
        const QString text = value.toString();
        const QStringView trimmed = QStringView(text).trimmed();
        return trimmed == u"1" || trimmed.compare(u"true", Qt::CaseInsensitive) == 0
            || trimmed.compare(u"yes", Qt::CaseInsensitive) == 0;
    }
    default:
        return false;
    }
}

std::optional<qint64> parseRuntimeSecs(const QJsonValue &value)
{
    return inRuntimeRange(parseInt(value));
}

std::optional<qint64> parseHmsSecs(const QJsonValue &value)
{
    const std::optional<QString> form = jsonTextForm(value);
    if (!form)
        return std::nullopt;
    const QStringView text = QStringView(*form).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(u':'))
        return inRuntimeRange(parseIntegerStrict(text));

    const auto parts = text.split(u':');
    if (parts.size() > 3)
        return std::nullopt;
    qint64 total = 0;
    for (const QStringView part : parts) {
        const std::optional<qint64> n = parseIntegerStrict(part.trimmed());
        if (!n || *n < 0)
            return std::nullopt;
        // Past the upper bound nothing can bring the total back into range; stop before it
        // can overflow.
        if (*n > kMaxRuntimeSecs || total > kMaxRuntimeSecs)
            return std::nullopt;
        total = total * 60 + *n;
    }
    return inRuntimeRange(total);
}

std::optional<QString> parseBackdrop(const QJsonValue &value)
{
    if (!value.isArray())
        return parseString(value);
    const QJsonArray array = value.toArray();
    for (const auto &element : array) {
        if (auto text = textIfAny(element))
            return text;
    }
    return std::nullopt;
}

std::optional<QString> parseYear(const QJsonObject &object,
                                 std::initializer_list<QLatin1StringView> releaseDateKeys)
{
    if (const auto year = parseString(object.value(QLatin1StringView("year")));
        year && year->size() >= 4) {
        return year->left(4);
    }
    if (const auto date = parseFirstString(object, releaseDateKeys)) {
        const qsizetype at = fourDigitRun(*date);
        if (at >= 0)
            return date->mid(at, 4);
    }
    if (const auto name = parseString(object.value(QLatin1StringView("name")))) {
        const QStringView text(*name);
        for (qsizetype i = 0; i + 5 < text.size(); ++i) {
            if (text[i] == u'(' && text[i + 5] == u')' && fourDigitRun(text.mid(i + 1, 4)) == 0)
                return name->mid(i + 1, 4);
        }
    }
    return std::nullopt;
}

QString decodeMaybeBase64(const QString &text)
{
    if (!isBase64Shaped(text))
        return text;
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return text;
    const QString utf8 = QString::fromUtf8(*decoded);
    if (utf8.isEmpty())
        return text;
    for (const QChar c : utf8) {
        const char16_t u = c.unicode();
        if (u == 0xFFFD || (u < 32 && u != '\t' && u != '\n' && u != '\r'))
            return text;
    }
    return utf8;
}

std::optional<qint64> parseDateTextSecs(const QString &text)
{
    QString iso = text;
    const qsizetype space = iso.indexOf(u' ');
    if (space >= 0)
        iso[space] = u'T';
    QDateTime when = QDateTime::fromString(iso + u'Z', Qt::ISODate);
    if (!when.isValid())
        when = QDateTime::fromString(iso, Qt::ISODate);
    if (!when.isValid())
        return std::nullopt;
    return floorDiv(when.toMSecsSinceEpoch(), 1000);
}

QJsonObject objectAt(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isObject() ? value.toObject() : QJsonObject();
}

} // namespace zv
