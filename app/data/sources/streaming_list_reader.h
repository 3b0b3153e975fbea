#pragma once

#include "data/models/parse_helpers.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <span>
#include <utility>

namespace zv {

// Reads a panel's list answer straight from its UTF-8 bytes, with no JSON tree: each object of
// the top-level list (or the single top-level object) reaches the caller as a FieldRow of the
// caller's keys, and everything else is checked and dropped. It accepts and refuses text as
// QJsonDocument::fromJson does (its nesting limit, its lenient escapes, lone surrogates kept),
// with one difference: a number past the range of a double, which Qt refuses, is read as a
// FieldValue::Kind::WideNumber. Objects and lists are counted while reading, as the decoder's
// bounds count them. Pure and reentrant.
class StreamingListReader
{
public:
    enum class Status {
        read,
        malformed,
        tooManyEntries,
    };

    struct Limits
    {
        qsizetype maxContainers;
        qsizetype maxValues;
    };

    struct Result
    {
        Status status = Status::read;
        // Where reading stopped, and why, for a malformed text.
        qsizetype offset = 0;
        QString reason;
        // Values of the top-level list, or 1 for an object.
        qsizetype topLevelValues = 0;
        // Numbers past the range of a double met anywhere in the text.
        qsizetype wideNumbers = 0;
    };

    using RowSink = void (*)(void *context, const FieldRow &row);

    static Result read(QByteArrayView utf8, std::span<const QLatin1StringView> keys, Limits limits,
                       RowSink sink, void *context);

    template <typename OnRow>
    static Result read(QByteArrayView utf8, std::span<const QLatin1StringView> keys, Limits limits,
                       OnRow &&onRow)
    {
        return read(utf8, keys, limits,
                    [](void *context, const FieldRow &row) { (*static_cast<std::remove_reference_t<OnRow> *>(context))(row); },
                    &onRow);
    }
};

} // namespace zv
