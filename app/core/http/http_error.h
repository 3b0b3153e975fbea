#pragma once

#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <stdexcept>

namespace zv {

// What went wrong with a request, from QNetworkReply's error codes and our own checks.
// A cancelled request throws zv::CancelledError instead, like every other cancelled operation.
enum class HttpErrorKind {
    ConnectTimeout,   // the connection (TCP and TLS) did not open within the connect time-out
    RequestTimeout,   // the whole-request, head or body-gap time-out passed
    ConnectionRefused,
    HostNotFound,
    RemoteClosed,     // the server closed or reset the connection before the answer was complete
    Tls,              // handshake failed, including a certificate that is not trusted
    TooManyRedirects,
    UnsupportedScheme,
    BodyTooLarge,
    Closed,           // the client was closed
    Protocol,         // the server's answer was not valid HTTP
    Other,
};

const char *httpErrorKindName(HttpErrorKind kind);

// A failed request. The message names the URL without its user info and query (they may
// hold credentials) and never repeats them from the platform's own text.
class HttpError : public std::runtime_error
{
public:
    HttpError(HttpErrorKind kind, const QString &message, int status = 0,
              QNetworkReply::NetworkError networkError = QNetworkReply::NoError);

    HttpErrorKind kind() const { return m_kind; }
    // HTTP status of the answer that had arrived when it failed; 0 when no head arrived.
    int status() const { return m_status; }
    QString message() const { return m_message; }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    bool isTimeout() const { return m_kind == HttpErrorKind::ConnectTimeout || m_kind == HttpErrorKind::RequestTimeout; }

private:
    HttpErrorKind m_kind;
    int m_status;
    QString m_message;
    QNetworkReply::NetworkError m_networkError;
};

// The URL as it may appear in messages and logs: no user info, query or fragment.
QString redactedUrl(const QUrl &url);

// `text` with every URL in it redacted, and the user info and query of `url` taken out
// wherever they appear on their own.
QString scrubUrlSecrets(const QString &text, const QUrl &url);

} // namespace zv
