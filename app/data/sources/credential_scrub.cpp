#include "data/sources/credential_scrub.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace zv {

namespace {

// Shorter secrets would blank out ordinary words; they are still caught as parameter values.
constexpr qsizetype minLiteralLength = 3;

void removeSecret(QString &text, const QString &secret)
{
    if (secret.size() < minLiteralLength)
        return;
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    QString formEncoded = QString::fromLatin1(QUrl::toPercentEncoding(secret, " "));
    formEncoded.replace(QLatin1Char(' '), QLatin1Char('+'));
    const QStringList forms = {secret, encoded, formEncoded};
    for (const QString &form : forms)
        text.replace(form, QStringLiteral("…"), Qt::CaseSensitive);
}

} // namespace

QString scrubCredentials(const QString &text, const QString &username, const QString &password)
{
    static const QRegularExpression parameter(QStringLiteral(R"(\b(username|password)=[^&\s"'<>]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(parameter, QStringLiteral("\\1=…"));
    // The longer secret first, so one that contains the other is not left half-visible.
    if (password.size() >= username.size()) {
        removeSecret(out, password);
        removeSecret(out, username);
    } else {
        removeSecret(out, username);
        removeSecret(out, password);
    }
    return out;
}

} // namespace zv
