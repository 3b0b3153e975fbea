/*
 * Keeps URL credentials out of error text. redactedUrl strips a single URL, and scrubUrlSecrets
 * applies it to the URL-looking runs in a text before removing loose pieces of one given URL.
 * HttpError stores its message exactly as handed over, so scrubbing has to happen before one is
 * built.
 */
#include "core/http/http_error.h"

#include <QRegularExpression>

namespace zv {

const char *httpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::ConnectTimeout: return "connectTimeout";
    case HttpErrorKind::RequestTimeout: return "requestTimeout";
    case HttpErrorKind::ConnectionRefused: return "connectionRefused";
    case HttpErrorKind::HostNotFound: return "hostNotFound";
    case HttpErrorKind::RemoteClosed: return "remoteClosed";
    case HttpErrorKind::Tls: return "tls";
    case HttpErrorKind::TooManyRedirects: return "tooManyRedirects";
    case HttpErrorKind::UnsupportedScheme: return "unsupportedScheme";
    case HttpErrorKind::BodyTooLarge: return "bodyTooLarge";
    case HttpErrorKind::Closed: return "closed";
    case HttpErrorKind::Protocol: return "protocol";
    case HttpErrorKind::Other: return "other";
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so
    // compilers can warn when a new kind lacks a name.
    return "other";
}

HttpError::HttpError(HttpErrorKind kind, const QString &message, int status, QNetworkReply::NetworkError networkError)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_status(status)
    , m_message(message)
    , m_networkError(networkError)
{
}

QString redactedUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString scrubUrlSecrets(const QString &text, const QUrl &url)
{
    // Any URL-looking run up to white space or a quote.
    static const QRegularExpression urlPattern(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s"'<>]*)"));
    QString out;
    qsizetype last = 0;
    auto it = urlPattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += redactedUrl(QUrl(m.captured()));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);

    // Pieces may also appear outside a full URL, encoded or not.
    const QStringList secrets = {
        url.query(QUrl::FullyEncoded), url.query(QUrl::FullyDecoded),
        url.userInfo(QUrl::FullyEncoded), url.userInfo(QUrl::PrettyDecoded),
        url.password(QUrl::FullyEncoded), url.password(QUrl::FullyDecoded),
    };
    for (const QString &secret : secrets) {
        // Besides sparing ordinary text from very short matches, the size check skips empty
        // pieces: replacing an empty string would insert the mark between all characters.
        if (secret.size() >= 3)
            out.replace(secret, QStringLiteral("…"));
    }
    return out;
}

} // namespace zv
