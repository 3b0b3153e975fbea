/*
 * Decodes a response body in two steps: the charset name is cut out of the Content-Type value,
 * then the bytes are decoded with it, or judged by their own form when that name yields no
 * decoder.
 */
#include "core/http/http_response.h"

#include "core/http/utf8_check.h"

#include <QStringDecoder>

namespace zv {

QString HttpResponse::text() const
{
    return decodeHttpText(body, headers.value("Content-Type"));
}

QByteArray charsetOf(QByteArrayView contentType)
{
    const QList<QByteArray> parts = contentType.toByteArray().split(';');
    // Part 0 is the media type itself, so parameters start at 1.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        // The size check keeps a lone quote from counting as both ends.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).trimmed();
        return value.toLower();
    }
    return {};
}

QString decodeHttpText(const QByteArray &bytes, QByteArrayView contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // Latin-1 accepts every byte sequence, so the UTF-8 test has to come first.
    if (isStrictUtf8(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        return utf8.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

} // namespace zv
