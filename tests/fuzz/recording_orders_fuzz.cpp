// The maker's recording-orders answer through its reader, held against the rules as written:
// keys are trimmed and never empty, a text splits at every comma, and only the JSON value true
// orders a stop.
#include "fuzz_support.h"

#include "core/text/ecma_text.h"
#include "data/sources/recording_orders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

namespace {

using namespace zv;

QString plainTrim(const QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && ecma::isSpace(s[from].unicode()))
        ++from;
    while (to > from && ecma::isSpace(s[to - 1].unicode()))
        --to;
    return s.mid(from, to - from);
}

QStringList plainSplit(const QString &text)
{
    QStringList out;
    QString part;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u',') {
            const QString kept = plainTrim(part);
            if (!kept.isEmpty())
                out.append(kept);
            part.clear();
        } else {
            part += text[i];
        }
    }
    return out;
}

void requireKeysShape(const QStringList &lines)
{
    for (const QString &line : lines) {
        zv::fuzz::require(!line.isEmpty(), "no empty line key");
        zv::fuzz::require(plainTrim(line) == line, "line keys are trimmed");
    }
}

void checkAnswer(const QJsonObject &answer)
{
    const RecordingStopOrder order = recordingStopOrderFrom(answer);
    requireKeysShape(order.lines);
    zv::fuzz::require(order.stop == (answer.value(QLatin1String("stop")) == QJsonValue(true)), "only true orders a stop");
    const QJsonValue lines = answer.value(QLatin1String("lines"));
    if (lines.isString()) {
        zv::fuzz::require(order.lines == plainSplit(lines.toString()), "a text splits at commas");
    } else if (lines.isArray()) {
        qsizetype nonNull = 0;
        for (const QJsonValue &element : lines.toArray())
            nonNull += element.isNull() ? 0 : 1;
        zv::fuzz::require(order.lines.size() <= nonNull, "at most one key per element that is not null");
        for (const QJsonValue &element : lines.toArray()) {
            if (element.isString() && !plainTrim(element.toString()).isEmpty())
                zv::fuzz::require(order.lines.contains(plainTrim(element.toString())), "every text element with content is kept");
        }
    } else {
        zv::fuzz::require(order.lines.isEmpty(), "lines of any other kind give none");
    }
    // What was read, sent again as a list, reads the same.
    QJsonArray again;
    for (const QString &line : order.lines)
        again.append(line);
    const RecordingStopOrder reread = recordingStopOrderFrom(
        QJsonObject{{QStringLiteral("lines"), again}, {QStringLiteral("stop"), order.stop}});
    zv::fuzz::require(reread == order, "a read order reads back the same");
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // 0xFF first: the rest is the text of `lines` as it is, without JSON's escapes in the way.
    if (size > 0 && data[0] == 0xFF) {
        const QString text = QString::fromUtf8(bytes.mid(1));
        checkAnswer(QJsonObject{{QStringLiteral("lines"), text}, {QStringLiteral("stop"), true}});
        return 0;
    }
    const std::optional<QJsonObject> answer = zv::fuzz::jsonObjectFrom(bytes);
    if (!answer)
        return 0;
    checkAnswer(*answer);
    return 0;
}
