#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>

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

// Plain text of a value: texts as they are (untrimmed), integral numbers as digits, other
// numbers in their shortest decimal form, booleans as true/false, lists and objects as compact
// JSON. Nothing for a missing value or null.
std::optional<QString> jsonTextForm(const QJsonValue &value);

// Texts are trimmed and an empty result is nothing; any other value gives its text form.
std::optional<QString> parseString(const QJsonValue &value);
// The first key whose value reads as text by the parseString rule.
std::optional<QString> parseFirstString(const QJsonObject &object,
                                        std::initializer_list<QLatin1StringView> keys);

std::optional<qint64> parseInt(const QJsonValue &value);
// Unlike parseInt, non-finite readings ("NaN", "Infinity") are kept.
std::optional<double> parseDouble(const QJsonValue &value);
// True for booleans true, non-zero numbers and the texts "1", "true", "yes" (any case).
bool parseBool(const QJsonValue &value);

// Running times in seconds, accepted only within 1..43200 (twelve hours).
std::optional<qint64> parseRuntimeSecs(const QJsonValue &value);
// "H:MM:SS", "M:SS" or plain seconds, accepted only within 1..43200.
std::optional<qint64> parseHmsSecs(const QJsonValue &value);
// A backdrop arrives as one text or as a list of texts; the first usable one wins.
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

// Guide titles and descriptions are sometimes sent as Base64. The text is decoded only when it
// looks like Base64 and decodes to clean UTF-8; otherwise it is returned as received.
QString decodeMaybeBase64(const QString &text);

// A panel date text ("2024-03-05 21:30:00", with or without zone; no zone means UTC) as epoch
// seconds, rounded down.
std::optional<qint64> parseDateTextSecs(const QString &text);

// The JSON object under `key` when it is one, else an empty object.
QJsonObject objectAt(const QJsonObject &object, QLatin1StringView key);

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
