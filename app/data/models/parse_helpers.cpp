/*
 * Turns loosely typed JSON values into strict C++ ones, with an empty optional wherever a value
 * can't be used. Input from a QJsonValue tree or from a streaming reader is first brought into a
 * FieldValue, and the rules switch on its kind; the QJsonValue overloads just wrap their argument
 * and call the FieldValue ones, so both sources read alike. Text goes through the small scanners
 * in the first anonymous namespace, which check the syntax before a conversion runs. A FieldRow
 * holds the values of one object by key position and is emptied with clear() before it takes the
 * next one.
 */
#include "data/models/parse_helpers.h"

#include <QDateTime>
#include <QJsonDocument>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace zv {

namespace {

// Handed to toInteger as the "not an integer" default, so a real int64 minimum can't be told apart
// from it and counts as not integral. parseInt still recovers that number through its double.
constexpr qint64 kNoInteger = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRuntimeSecs = 43200;
// Reals at or beyond 2^63 have no int64 truncation.
constexpr double kIntLimit = 9223372036854775808.0;

// QChar::isDigit would also accept the digits of other scripts, which toLatin1 and from_chars
// further down can't read.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Serves decimal and hexadecimal alike: parseIntegerStrict rejects a digit at or above its base,
// so "1a" fails in base 10.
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
    // The bounds differ because -2^63 fits an int64 and 2^63 doesn't. Casting a NaN or an
    // out-of-range double is undefined behaviour, so the test must come before the cast.
    if (!std::isfinite(d) || d >= kIntLimit || d < -kIntLimit)
        return std::nullopt;
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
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
    // The prefix is looked for after the sign, so "-0x10" reads as -16.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Catches an empty text, a lone sign and a bare "0x", which would otherwise read as 0.
    if (i >= text.size())
        return std::nullopt;
    // Accumulate negatively so that the int64 minimum is reachable.
    qint64 value = 0;
    const qint64 limit = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const int digit = hexValue(text[i].unicode());
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // Tests before multiplying, since signed overflow is undefined. In base 10 with value
        // -922337203685477580, digit 8 passes and lands exactly on the minimum, while digit 9
        // moves the bound to -922337203685477579 and is refused.
        if (value < (limit + digit) / base)
            return std::nullopt;
        value = value * base - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: "9223372036854775808" stops here, while the
        // same digits with a minus sign are accepted.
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
    // Digits on either side of the point are enough, so ".5" and "5." pass and "." doesn't.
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
    // Anything left over, such as a unit or an inner space, makes the whole text fail.
    return i == n;
}

// Only the Text kind is trimmed and can turn out empty. Other kinds keep their text form, so false
// gives "false" and an empty list gives "[]", and both count as present.
std::optional<QString> textIfAny(const FieldValue &value)
{
    if (value.kind() == FieldValue::Kind::Text) {
        QString text = value.string().trimmed();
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
        // Any other character restarts the count. In "on 2019" the run reaches 4 at index 6, so
        // the result is 3.
        run = isAsciiDigit(text[i]) ? run + 1 : 0;
        if (run == 4)
            return i - 3;
    }
    return -1;
}

bool isBase64Shaped(const QString &text)
{
    // Padded Base64 comes in groups of four characters, so any other length is plain text.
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
    // Text made up only of "=" has no data to decode.
    if (i == 0)
        return false;
    for (; i < n; ++i) {
        if (text[i] != u'=')
            return false;
    }
    return true;
}

// Shared by both running-time readers. Zero and negative values become nothing, so a 0 sent for an
// unknown length isn't kept as a duration.
std::optional<qint64> inRuntimeRange(std::optional<qint64> secs)
{
    if (secs && *secs >= 1 && *secs <= kMaxRuntimeSecs)
        return secs;
    return std::nullopt;
}

} // namespace

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // C++ division rounds towards zero, so an inexact quotient of operands with different signs is
    // one too high: -1500 / 1000 gives -1 and is lowered to -2.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Holds either a tree value or JSON text; an empty text means the tree value is the one to use. It
// is shared as const, so copies of a FieldValue can point to the same container.
struct FieldValue::Container
{
    QJsonValue json;
    // Or, from the streaming reader, the JSON text and a list's elements.
    QByteArray text;
    // Tells a list whose elements were read, even if there were none, from one that must be looked
    // up in the tree.
    bool hasElements = false;
    QList<FieldValue> elements;
};

FieldValue::FieldValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        m_kind = Kind::Bool;
        m_flag = value.toBool();
        break;
    case QJsonValue::Double: {
        m_kind = Kind::Number;
        m_real = value.toDouble();
        m_int = value.toInteger(kNoInteger);
        m_integral = m_int != kNoInteger;
        break;
    }
    case QJsonValue::String:
        m_kind = Kind::Text;
        m_text = value.toString();
        break;
    case QJsonValue::Array:
    case QJsonValue::Object:
        m_kind = value.isArray() ? Kind::List : Kind::Object;
        m_container = std::make_shared<const Container>(Container{value, {}, false, {}});
        break;
    // The kind stays Nothing, the default, so a null and a missing key look the same to the rules.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
}

FieldValue FieldValue::boolean(bool flag)
{
    FieldValue v;
    v.m_kind = Kind::Bool;
    v.m_flag = flag;
    return v;
}

FieldValue FieldValue::integer(qint64 number)
{
    FieldValue v;
    v.m_kind = Kind::Number;
    v.m_int = number;
    v.m_real = double(number);
    v.m_integral = number != kNoInteger;
    return v;
}

// NaN fails the comparisons and stays a real. 5.0 becomes the integer 5 and so prints as "5",
// while 7.5 stays as it is.
FieldValue FieldValue::real(double number)
{
    // The int64 range is [-2^63, 2^63); beyond it, or with a fraction, the value stays a real.
    if (number >= -kIntLimit && number < kIntLimit && double(qint64(number)) == number)
        return integer(qint64(number));
    FieldValue v;
    v.m_kind = Kind::Number;
    v.m_real = number;
    return v;
}

FieldValue FieldValue::text(QString text)
{
    FieldValue v;
    v.m_kind = Kind::Text;
    v.m_text = std::move(text);
    return v;
}

FieldValue FieldValue::wideNumber(QString written)
{
    FieldValue v;
    v.m_kind = Kind::WideNumber;
    v.m_text = std::move(written);
    return v;
}

// A list is marked as having its elements even when none are passed. parseBackdrop then relies on
// them and doesn't look at the text.
FieldValue FieldValue::containerText(Kind kind, QByteArray json, QList<FieldValue> elements)
{
    Q_ASSERT(kind == Kind::List || kind == Kind::Object);
    FieldValue v;
    v.m_kind = kind;
    v.m_container = std::make_shared<const Container>(
        Container{QJsonValue(), std::move(json), kind == Kind::List, std::move(elements)});
    return v;
}

QJsonValue FieldValue::json() const
{
    if (!m_container)
        return QJsonValue();
    if (m_container->text.isEmpty())
        return m_container->json;
    // The text is parsed anew on each call and the result isn't kept, so a caller that needs the
    // tree more than once should hold on to it.
    const QJsonDocument document = QJsonDocument::fromJson(m_container->text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

const QList<FieldValue> *FieldValue::elements() const
{
    // The pointer leads into the shared container and is valid only while some FieldValue still
    // holds it.
    return m_container && m_container->hasElements ? &m_container->elements : nullptr;
}

// Only the span is stored, so the key table must outlive the row. Positions in the table are the
// indexes the row is later read with.
FieldRow::FieldRow(const QJsonObject &object, std::span<const QLatin1StringView> keys) : m_keys(keys)
{
    Q_ASSERT(keys.size() <= std::size_t(maxKeys));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const QJsonValue value = object.value(keys[i]);
        // Skipped keys leave their slot at Nothing and their bit in m_set clear, so clear() has
        // less to reset.
        if (!value.isUndefined() && !value.isNull())
            set(int(i), FieldValue(value));
    }
}

void FieldRow::clear()
{
    // Visits only the slots that were set, lowest bit first. With m_set 0b1010 it resets slot 1,
    // then slot 3, because m_set & (m_set - 1) removes the lowest set bit.
    while (m_set) {
        const int key = std::countr_zero(m_set);
        m_values[std::size_t(key)] = FieldValue();
        m_set &= m_set - 1;
    }
}

std::optional<QString> jsonTextForm(const FieldValue &value)
{
    switch (value.kind()) {
    case FieldValue::Kind::Text:
    case FieldValue::Kind::WideNumber:
        return value.string();
    case FieldValue::Kind::Number:
        if (const auto integral = value.integral())
            return QString::number(*integral);
        return QString::number(value.real(), 'g', QLocale::FloatingPointShortest);
    case FieldValue::Kind::Bool:
        return value.flag() ? QStringLiteral("true") : QStringLiteral("false");
    case FieldValue::Kind::List:
        return QString::fromUtf8(QJsonDocument(value.json().toArray()).toJson(QJsonDocument::Compact));
    case FieldValue::Kind::Object:
        return QString::fromUtf8(QJsonDocument(value.json().toObject()).toJson(QJsonDocument::Compact));
    case FieldValue::Kind::Nothing:
        break;
    }
    return std::nullopt;
}

std::optional<QString> jsonTextForm(const QJsonValue &value)
{
    return jsonTextForm(FieldValue(value));
}

std::optional<QString> parseString(const FieldValue &value)
{
    return textIfAny(value);
}

std::optional<QString> parseString(const QJsonValue &value)
{
    return textIfAny(FieldValue(value));
}

// The order of the keys is their priority. A blank text falls through to the next key, but a 0 or
// false is taken as text.
std::optional<QString> parseFirstString(const QJsonObject &object,
                                        std::initializer_list<QLatin1StringView> keys)
{
    for (const QLatin1StringView key : keys) {
        if (auto text = textIfAny(FieldValue(object.value(key))))
            return text;
    }
    return std::nullopt;
}

std::optional<QString> parseFirstString(const FieldRow &row, std::initializer_list<int> keys)
{
    for (const int key : keys) {
        if (auto text = textIfAny(row[key]))
            return text;
    }
    return std::nullopt;
}

// The integer reading goes first because a double can't hold every int64 exactly. "0x1F" gives 31
// there; "12.7" and "1e3" fail it and come out of the real reading as 12 and 1000.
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
    // Also keeps out spellings such as "inf" that from_chars would accept, and makes sure the text
    // is ASCII before toLatin1.
    if (!isRealText(text))
        return std::nullopt;
    QStringView body = text;
    double sign = 1.0;
    // from_chars doesn't take a leading "+", so the sign is split off here and multiplied back in
    // at the end.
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
        // "1e400" becomes infinity and "1e-400" becomes 0. Reading the character after the "e" is
        // in bounds, as isRealText demands at least one exponent digit.
        const bool tiny = e >= 0 && ascii.at(e + 1) == '-';
        return sign * (tiny ? 0.0 : std::numeric_limits<double>::infinity());
    }
    if (error != std::errc() || end != ascii.constData() + ascii.size())
        return std::nullopt;
    return sign * value;
}

std::optional<qint64> parseInt(const FieldValue &value)
{
    switch (value.kind()) {
    case FieldValue::Kind::Number:
        if (const auto integral = value.integral())
            return integral;
        return truncated(value.real());
    case FieldValue::Kind::Bool:
        return value.flag() ? 1 : 0;
    case FieldValue::Kind::Text:
        return parseIntText(QStringView(value.string()).trimmed());
    // A WideNumber ends here as well: it is nothing to a numeric field.
    default:
        return std::nullopt;
    }
}

std::optional<qint64> parseInt(const QJsonValue &value)
{
    return parseInt(FieldValue(value));
}

std::optional<double> parseDouble(const FieldValue &value)
{
    switch (value.kind()) {
    case FieldValue::Kind::Number:
        return value.real();
    case FieldValue::Kind::Text: {
        const QStringView trimmed = QStringView(value.string()).trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        return parseDoubleText(trimmed);
    }
    // Unlike in parseInt, booleans give nothing here.
    default:
        return std::nullopt;
    }
}

std::optional<double> parseDouble(const QJsonValue &value)
{
    return parseDouble(FieldValue(value));
}

bool parseBool(const FieldValue &value)
{
    switch (value.kind()) {
    case FieldValue::Kind::Bool:
        return value.flag();
    case FieldValue::Kind::Number:
        return value.real() != 0.0;
    case FieldValue::Kind::Text: {
        const QStringView trimmed = QStringView(value.string()).trimmed();
        // Of the numeric texts only "1" is true: the text "2" is false although the number 2 is
        // true.
        return trimmed == u"1" || trimmed.compare(u"true", Qt::CaseInsensitive) == 0
            || trimmed.compare(u"yes", Qt::CaseInsensitive) == 0;
    }
    default:
        return false;
    }
}

bool parseBool(const QJsonValue &value)
{
    return parseBool(FieldValue(value));
}

std::optional<qint64> parseRuntimeSecs(const FieldValue &value)
{
    return inRuntimeRange(parseInt(value));
}

std::optional<qint64> parseRuntimeSecs(const QJsonValue &value)
{
    return parseRuntimeSecs(FieldValue(value));
}

std::optional<qint64> parseHmsSecs(const FieldValue &value)
{
    // Going through the text form lets the number 3600 and the text "3600" take the same path.
    const std::optional<QString> form = jsonTextForm(value);
    if (!form)
        return std::nullopt;
    const QStringView text = QStringView(*form).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The strict reader is used here, so "90.5" gives nothing, while parseRuntimeSecs would take
    // it as 90.
    if (!text.contains(u':'))
        return inRuntimeRange(parseIntegerStrict(text));

    // Empty parts are kept by the split and fail the integer reading, so "1::5" gives nothing.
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
        // Each further part shifts the earlier ones up by 60: "1:30:05" goes 1, 90, 5405. Parts
        // aren't held below 60, so "90:00" is 5400.
        total = total * 60 + *n;
    }
    return inRuntimeRange(total);
}

std::optional<qint64> parseHmsSecs(const QJsonValue &value)
{
    return parseHmsSecs(FieldValue(value));
}

std::optional<QString> parseBackdrop(const FieldValue &value)
{
    if (value.kind() != FieldValue::Kind::List)
        return parseString(value);
    if (const QList<FieldValue> *elements = value.elements()) {
        for (const FieldValue &element : *elements) {
            if (auto text = textIfAny(element))
                return text;
        }
        // Elements that are present settle the matter; there is no second look through the JSON
        // tree.
        return std::nullopt;
    }
    const QJsonArray array = value.json().toArray();
    for (const auto &element : array) {
        if (auto text = textIfAny(FieldValue(element)))
            return text;
    }
    return std::nullopt;
}

std::optional<QString> parseBackdrop(const QJsonValue &value)
{
    return parseBackdrop(FieldValue(value));
}

namespace {

// The year rule over values fetched only when the rule gets to them.
template <typename Year, typename ReleaseDate, typename Name>
std::optional<QString> yearRule(Year &&yearValue, ReleaseDate &&releaseDate, Name &&nameValue)
{
    // A shorter year, such as "19", doesn't end the search; the release date is tried next.
    if (const auto year = parseString(yearValue()); year && year->size() >= 4)
        return year->left(4);
    // Only the first date key that holds text is searched. If it has no four-digit run, the name
    // is next, not another date key.
    if (const auto date = releaseDate()) {
        const qsizetype at = fourDigitRun(*date);
        if (at >= 0)
            return date->mid(at, 4);
    }
    if (const auto name = parseString(nameValue())) {
        const QStringView text(*name);
        // The bound keeps i + 5, the place of the closing bracket, inside the text. In "Dune
        // (2021)" the brackets are at 5 and 10 and the size is 11, so the match at the very end is
        // still found.
        for (qsizetype i = 0; i + 5 < text.size(); ++i) {
            if (text[i] == u'(' && text[i + 5] == u')' && fourDigitRun(text.mid(i + 1, 4)) == 0)
                return name->mid(i + 1, 4);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> parseYear(const QJsonObject &object,
                                 std::initializer_list<QLatin1StringView> releaseDateKeys)
{
    return yearRule([&] { return FieldValue(object.value(QLatin1StringView("year"))); },
                    [&] { return parseFirstString(object, releaseDateKeys); },
                    [&] { return FieldValue(object.value(QLatin1StringView("name"))); });
}

std::optional<QString> parseYear(const FieldRow &row, int yearKey,
                                 std::initializer_list<int> releaseDateKeys, int nameKey)
{
    // The spelled-out reference return type avoids copying the row's value; a plain lambda would
    // return it by value.
    return yearRule([&]() -> const FieldValue & { return row[yearKey]; },
                    [&] { return parseFirstString(row, releaseDateKeys); },
                    [&]() -> const FieldValue & { return row[nameKey]; });
}

// "SGVsbG8=" becomes "Hello". Short plain words can have the Base64 shape too, so the decoded
// result is checked before it replaces the text.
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
        // U+FFFD is what fromUtf8 puts in place of invalid bytes. "News" has the right shape but
        // decodes to 35 EC 2C, which isn't valid UTF-8, so the word is returned unchanged.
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
    // Trying with "Z" first makes a text without a zone UTC instead of the machine's local time.
    // Only if that fails is the text read as it stands.
    QDateTime when = QDateTime::fromString(iso + u'Z', Qt::ISODate);
    if (!when.isValid())
        when = QDateTime::fromString(iso, Qt::ISODate);
    if (!when.isValid())
        return std::nullopt;
    // Flooring matters before 1970: -500 ms gives -1, where plain division would give 0.
    return floorDiv(when.toMSecsSinceEpoch(), 1000);
}

QJsonObject objectAt(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isObject() ? value.toObject() : QJsonObject();
}

QList<QJsonObject> objectsOfList(const QJsonValue &value)
{
    QList<QJsonObject> objects;
    // toArray gives an empty array for anything that isn't one, so the loop needs no check of its
    // own.
    for (const QJsonValue &element : value.toArray()) {
        if (element.isObject())
            objects.append(element.toObject());
    }
    return objects;
}

} // namespace zv
