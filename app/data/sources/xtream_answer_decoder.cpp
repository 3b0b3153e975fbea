#include "data/sources/xtream_answer_decoder.h"

#include "core/http/http_response.h"
#include "core/http/utf8_check.h"
#include "data/models/parse_helpers.h"
#include "data/sources/streaming_list_reader.h"
#include "data/sources/xtream_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace zv {

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The body as UTF-8 for the JSON reader. Valid UTF-8 is handed over as it is (no copy), which
// is what nearly every panel sends; anything else goes through the text decoding first.
QByteArray jsonBytes(const QByteArray &body, QByteArrayView contentType)
{
    const QByteArray charset = charsetOf(contentType);
    const bool utf8Label = charset.isEmpty() || charset == "utf-8" || charset == "utf8";
    if (utf8Label && isStrictUtf8(body)) {
        if (body.startsWith("\xEF\xBB\xBF"))
            return body.mid(3);
        return body;
    }
    return decodeHttpText(body, contentType).toUtf8();
}

// Counts objects and lists, and opening brackets, commas and colons (about one a value), outside
// strings; stops at the first bound passed. Malformed text is left to the reader.
void checkSize(QByteArrayView utf8)
{
    qsizetype containers = 0;
    qsizetype values = 0;
    const char *const data = utf8.data();
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        switch (data[i]) {
        case '"':
            // On to the closing quote: the next one after an even run of backslashes.
            for (;;) {
                const void *quote = std::memchr(data + i + 1, '"', size_t(n - i - 1));
                if (!quote)
                    return;
                i = static_cast<const char *>(quote) - data;
                qsizetype escapes = 0;
                while (data[i - 1 - escapes] == '\\')
                    ++escapes;
                if (escapes % 2 == 0)
                    break;
            }
            continue;
        case '{':
        case '[':
            ++containers;
            ++values;
            break;
        case ',':
        case ':':
            ++values;
            break;
        default:
            continue;
        }
        if (containers > XtreamAnswerDecoder::maxContainers || values > XtreamAnswerDecoder::maxValues)
            throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Too many entries"));
    }
}

QJsonValue parseJson(const QByteArray &utf8)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError)
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());

    // The document reader takes only objects and lists; a panel may answer a bare null,
    // number or text, which is valid JSON all the same.
    const QByteArray trimmed = utf8.trimmed();
    if (!trimmed.startsWith('{') && !trimmed.startsWith('[')) {
        QJsonParseError again{};
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + trimmed + ']', &again);
        if (again.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            return wrapped.array().at(0);
    }
    throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Invalid JSON body"),
                          std::make_exception_ptr(std::runtime_error(
                              QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset).toStdString())));
}

// A bare null, number or text (what the document reader refuses and parseJson takes): one
// value, read as the one element of a list.
bool isBareValue(const QByteArray &utf8)
{
    const QByteArray trimmed = utf8.trimmed();
    if (trimmed.startsWith('{') || trimmed.startsWith('['))
        return false;
    const QByteArray wrapped = '[' + trimmed + ']';
    constexpr StreamingListReader::Limits unbounded{std::numeric_limits<qsizetype>::max(),
                                                    std::numeric_limits<qsizetype>::max()};
    const auto result = StreamingListReader::read(wrapped, {}, unbounded, [](const FieldRow &) {});
    return result.status == StreamingListReader::Status::read && result.topLevelValues == 1;
}

constexpr StreamingListReader::Limits kListLimits{XtreamAnswerDecoder::maxContainers, XtreamAnswerDecoder::maxValues};

// What a list decode does once the reader has refused its text: the list's failure, or an
// empty list for a bare value.
void refuseList(const QByteArray &utf8, const StreamingListReader::Result &result, const char *failure)
{
    if (result.status == StreamingListReader::Status::tooManyEntries)
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Too many entries"));
    // The bounds hold over the whole text, also past the point where it stops making sense.
    checkSize(utf8);
    if (isBareValue(utf8))
        return;
    const auto cause = std::make_exception_ptr(XtreamException(
        XtreamErrorKind::parse, QStringLiteral("Invalid JSON body"),
        std::make_exception_ptr(std::runtime_error(
            QStringLiteral("%1 at offset %2").arg(result.reason).arg(result.offset).toStdString()))));
    throw XtreamException(XtreamErrorKind::parse, QString::fromUtf8(failure), cause);
}

// The three large lists go through the streaming reader: the models are built as the bytes are
// read, and no tree of the answer is ever made.
template<typename Model, typename FromRow>
QList<Model> decodeList(const QByteArray &body, QByteArrayView contentType, const char *failure,
                        std::span<const QLatin1StringView> keys, FromRow fromRow)
{
    if (XtreamAnswerDecoder::isBlank(body))
        return {};
    const QByteArray utf8 = jsonBytes(body, contentType);
    QList<Model> models;
    const StreamingListReader::Result result =
        StreamingListReader::read(utf8, keys, kListLimits, [&](const FieldRow &row) { models.append(fromRow(row)); });
    if (result.status == StreamingListReader::Status::read)
        return models;
    models.clear();
    refuseList(utf8, result, failure);
    return {};
}

// A check pass reads no field, so it costs a scan of the text and makes nothing.
XtreamAnswerDecoder::CheckedList checkList(const QByteArray &body, QByteArrayView contentType, const char *failure)
{
    if (XtreamAnswerDecoder::isBlank(body))
        return {};
    XtreamAnswerDecoder::CheckedList checked{jsonBytes(body, contentType), 0};
    const StreamingListReader::Result result =
        StreamingListReader::read(checked.utf8, {}, kListLimits, [&](const FieldRow &) { ++checked.objects; });
    if (result.status == StreamingListReader::Status::read)
        return checked;
    refuseList(checked.utf8, result, failure);
    return {};
}

template<typename Model, typename FromRow>
void readChecked(const XtreamAnswerDecoder::CheckedList &list, std::span<const QLatin1StringView> keys, FromRow fromRow,
                 const std::function<void(const Model &)> &each)
{
    if (list.objects == 0)
        return;
    StreamingListReader::read(list.utf8, keys, kListLimits, [&](const FieldRow &row) { each(fromRow(row)); });
}

} // namespace

bool XtreamAnswerDecoder::isBlank(const QByteArray &body)
{
    const qsizetype from = body.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype i = from; i < body.size(); ++i) {
        if (!isJsonSpace(body.at(i)))
            return false;
    }
    return true;
}

QJsonValue XtreamAnswerDecoder::json(const QByteArray &body, QByteArrayView contentType)
{
    if (isBlank(body))
        return QJsonObject();
    const QByteArray utf8 = jsonBytes(body, contentType);
    checkSize(utf8);
    return parseJson(utf8);
}

QList<LiveChannel> XtreamAnswerDecoder::liveStreams(const QByteArray &body, QByteArrayView contentType)
{
    return decodeList<LiveChannel>(body, contentType, "Invalid live list payload", LiveChannel::rowKeys(),
                                   &LiveChannel::fromRow);
}

QList<Movie> XtreamAnswerDecoder::vodStreams(const QByteArray &body, QByteArrayView contentType)
{
    return decodeList<Movie>(body, contentType, "Invalid VOD list payload", Movie::streamRowKeys(),
                             &Movie::fromStreamRow);
}

QList<Series> XtreamAnswerDecoder::series(const QByteArray &body, QByteArrayView contentType)
{
    return decodeList<Series>(body, contentType, "Invalid series list payload", Series::rowKeys(),
                              &Series::fromRow);
}

XtreamAnswerDecoder::CheckedList XtreamAnswerDecoder::checkLiveStreams(const QByteArray &body, QByteArrayView contentType)
{
    return checkList(body, contentType, "Invalid live list payload");
}

XtreamAnswerDecoder::CheckedList XtreamAnswerDecoder::checkVodStreams(const QByteArray &body, QByteArrayView contentType)
{
    return checkList(body, contentType, "Invalid VOD list payload");
}

XtreamAnswerDecoder::CheckedList XtreamAnswerDecoder::checkSeries(const QByteArray &body, QByteArrayView contentType)
{
    return checkList(body, contentType, "Invalid series list payload");
}

void XtreamAnswerDecoder::readLiveStreams(const CheckedList &list, const std::function<void(const LiveChannel &)> &each)
{
    readChecked<LiveChannel>(list, LiveChannel::rowKeys(), &LiveChannel::fromRow, each);
}

void XtreamAnswerDecoder::readVodStreams(const CheckedList &list, const std::function<void(const Movie &)> &each)
{
    readChecked<Movie>(list, Movie::streamRowKeys(), &Movie::fromStreamRow, each);
}

void XtreamAnswerDecoder::readSeries(const CheckedList &list, const std::function<void(const Series &)> &each)
{
    readChecked<Series>(list, Series::rowKeys(), &Series::fromRow, each);
}

} // namespace zv
