#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

// Lenient readers for provider JSON. Panels send the same field as a number, a numeric text, a
// padded text, a boolean, null or not at all, so every model field goes through one of these
// with fixed rules; two readers that follow them build the same models from the same answer.
// Missing keys and JSON null both count as "nothing".

namespace zv {

// A JSON key literal: "stream_id"_key looks up a QJsonObject without building a QString.
constexpr QLatin1StringView operator""_key(const char *text, std::size_t size) noexcept
{
    return QLatin1StringView(text, static_cast<qsizetype>(size));
}

// One value as a reader presents it to the rules below: a QJsonValue of a tree, or a value the
// streaming list reader took straight from an answer's bytes. Missing and null are one kind, as
// the rules treat them alike.
class FieldValue
{
public:
    enum class Kind : quint8 {
        Nothing,
        Bool,
        Number,
        Text,
        // A number past the range of a double, kept as written: read as text where a field takes
        // text and as nothing where it takes a number.
        WideNumber,
        List,
        Object,
    };

    FieldValue() = default;
    explicit FieldValue(const QJsonValue &value);

    static FieldValue boolean(bool flag);
    static FieldValue integer(qint64 number);
    // Integral reals within the int64 range are integers, as Qt's JSON reader stores them.
    static FieldValue real(double number);
    static FieldValue text(QString text);
    static FieldValue wideNumber(QString written);
    // A list or an object by its JSON text, read by Qt's reader only when a rule needs the
    // tree; a list may come with its elements already read, which is all a backdrop needs.
    static FieldValue containerText(Kind kind, QByteArray json, QList<FieldValue> elements = {});

    Kind kind() const { return m_kind; }
    // For Number: the integer when the value is integral and not the int64 minimum (which the
    // tree's readers cannot tell from "not integral"), and its double.
    std::optional<qint64> integral() const
    {
        return m_integral ? std::optional<qint64>(m_int) : std::nullopt;
    }
    double real() const { return m_real; }
    bool flag() const { return m_flag; }
    // For Text and WideNumber.
    const QString &string() const { return m_text; }
    // For List and Object.
    QJsonValue json() const;
    // For a List given with its elements, those; else null.
    const QList<FieldValue> *elements() const;

private:
    Kind m_kind = Kind::Nothing;
    bool m_integral = false;
    // Lists and objects are rare in the fields the models read; they live apart, so that the
    // scalars stay cheap to move and reset.
    struct Container;

    bool m_flag = false;
    qint64 m_int = 0;
    double m_real = 0;
    QString m_text;
    std::shared_ptr<const Container> m_container;
};

// The values of one object under a fixed table of keys, by position in that table: what a
// model's row reader reads, filled from a QJsonObject or by the streaming list reader.
class FieldRow
{
public:
    static constexpr int maxKeys = 24;

    explicit FieldRow(std::span<const QLatin1StringView> keys) : m_keys(keys) {}
    FieldRow(const QJsonObject &object, std::span<const QLatin1StringView> keys);

    std::span<const QLatin1StringView> keys() const { return m_keys; }
    const FieldValue &operator[](int key) const { return m_values[std::size_t(key)]; }
    void set(int key, FieldValue value)
    {
        m_values[std::size_t(key)] = std::move(value);
        m_set |= std::uint32_t(1) << key;
    }
    // Back to all nothing, for the next object.
    void clear();

private:
    std::span<const QLatin1StringView> m_keys;
    std::array<FieldValue, maxKeys> m_values;
    std::uint32_t m_set = 0;
};

// Plain text of a value: texts as they are (untrimmed), integral numbers as digits, other
// numbers in their shortest decimal form, booleans as true/false, lists and objects as compact
// JSON. Nothing for a missing value or null.
std::optional<QString> jsonTextForm(const FieldValue &value);
std::optional<QString> jsonTextForm(const QJsonValue &value);

// Texts are trimmed and an empty result is nothing; any other value gives its text form.
std::optional<QString> parseString(const FieldValue &value);
std::optional<QString> parseString(const QJsonValue &value);
// The first key whose value reads as text by the parseString rule.
std::optional<QString> parseFirstString(const QJsonObject &object,
                                        std::initializer_list<QLatin1StringView> keys);
std::optional<QString> parseFirstString(const FieldRow &row, std::initializer_list<int> keys);

std::optional<qint64> parseInt(const FieldValue &value);
std::optional<qint64> parseInt(const QJsonValue &value);
// Unlike parseInt, non-finite readings ("NaN", "Infinity") are kept.
std::optional<double> parseDouble(const FieldValue &value);
std::optional<double> parseDouble(const QJsonValue &value);
// True for booleans true, non-zero numbers and the texts "1", "true", "yes" (any case).
bool parseBool(const FieldValue &value);
bool parseBool(const QJsonValue &value);

// Running times in seconds, accepted only within 1..43200 (twelve hours).
std::optional<qint64> parseRuntimeSecs(const FieldValue &value);
std::optional<qint64> parseRuntimeSecs(const QJsonValue &value);
// "H:MM:SS", "M:SS" or plain seconds, accepted only within 1..43200.
std::optional<qint64> parseHmsSecs(const FieldValue &value);
std::optional<qint64> parseHmsSecs(const QJsonValue &value);
// A backdrop arrives as one text or as a list of texts; the first usable one wins.
std::optional<QString> parseBackdrop(const FieldValue &value);
std::optional<QString> parseBackdrop(const QJsonValue &value);

// Lenient integer and real reading of a text that is already trimmed; shared by the helpers
// above and by readers of object keys.
std::optional<qint64> parseIntText(QStringView text);
std::optional<double> parseDoubleText(QStringView text);

// The release year of a film or series row: the first four characters of `year` when it has
// that many, else the first four-digit run in the first release-date key that holds text,
// else a "(YYYY)" in `name`.
std::optional<QString> parseYear(const QJsonObject &object,
                                 std::initializer_list<QLatin1StringView> releaseDateKeys);
std::optional<QString> parseYear(const FieldRow &row, int yearKey,
                                 std::initializer_list<int> releaseDateKeys, int nameKey);

// Guide titles and descriptions are sometimes sent as Base64. The text is decoded only when it
// looks like Base64 and decodes to clean UTF-8; otherwise it is returned as received.
QString decodeMaybeBase64(const QString &text);

// A panel date text ("2024-03-05 21:30:00", with or without zone; no zone means UTC) as epoch
// seconds, rounded down.
std::optional<qint64> parseDateTextSecs(const QString &text);

// The JSON object under `key` when it is one, else an empty object.
QJsonObject objectAt(const QJsonObject &object, QLatin1StringView key);

// The object elements of a list, others skipped; none when the value is no list (a single
// object included, unlike parseList).
QList<QJsonObject> objectsOfList(const QJsonValue &value);

// a / b rounded towards negative infinity (b != 0).
qint64 floorDiv(qint64 a, qint64 b);

// A single object gives one model, a list one model per object element (others skipped),
// anything else nothing.
template <typename Build>
auto parseList(const QJsonValue &value, Build &&build) -> QList<decltype(build(QJsonObject()))>
{
    QList<decltype(build(QJsonObject()))> out;
    if (value.isObject()) {
        out.append(build(value.toObject()));
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // Only objects become models: a list of a million numbers reserves nothing.
        out.reserve(std::count_if(array.begin(), array.end(), [](const QJsonValue &v) { return v.isObject(); }));
        for (const auto &element : array) {
            if (element.isObject())
                out.append(build(element.toObject()));
        }
    }
    return out;
}

} // namespace zv
