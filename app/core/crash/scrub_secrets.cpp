/*
 * Cleans a text in successive passes, each working on the result of the one before. User info goes
 * first, then the paths of http and https addresses, except those on the maker's host as currently
 * set. The last three replacements catch what is still readable: the maker's own addresses, other
 * schemes and text outside any address.
 */
#include "core/crash/scrub_secrets.h"

#include "core/crash/maker_service_base.h"

#include <QRegularExpression>

namespace zv {

namespace {

// The host of an address's host part, without user info, port or anything that trails it.
QString hostOf(QStringView hostPart)
{
    const qsizetype end = [&] {
        for (qsizetype i = 0; i < hostPart.size(); ++i) {
            const QChar c = hostPart.at(i);
            if (c == QLatin1Char('?') || c == QLatin1Char('#'))
                return i;
        }
        return hostPart.size();
    }();
    QStringView authority = hostPart.first(end);
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0)
        authority = authority.sliced(at + 1);
    // An IPv6 host holds colons itself, so it is cut at its brackets before the port scan:
    // "[::1]:8080" gives "::1", the bracketless form QUrl::host() also uses.
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        return (close > 0 ? authority.sliced(1, close - 1) : authority.sliced(1)).toString();
    }
    qsizetype stop = authority.size();
    for (qsizetype i = 0; i < authority.size(); ++i) {
        const QChar c = authority.at(i);
        if (c == QLatin1Char(':') || c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('"')
            || c == QLatin1Char(',') || c == QLatin1Char('\'')) {
            stop = i;
            break;
        }
    }
    return authority.first(stop).toString();
}

QString stripUserInfo(const QString &text)
{
    // Greedy up to the last "@" of the authority, so a password holding "@" goes as a whole.
    static const QRegularExpression userInfo(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^/\s?#]*@)"));
    QString out = text;
    return out.replace(userInfo, QStringLiteral("\\1"));
}

QString redactPaths(const QString &text)
{
    static const QRegularExpression address(QStringLiteral(R"((https?)://([^/\s]+)(/[^\s)\]",]*)?)"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // `last` stays put here, so a skipped address is copied unchanged with the text before the
        // next redacted one, or with the tail.
        if (m.capturedLength(3) == 0 || isMakerServiceHost(hostOf(m.capturedView(2))))
            continue; // no path to hide, or the maker's own address
        out += QStringView(text).sliced(last, m.capturedStart() - last);
        out += m.capturedView(1);
        out += QLatin1String("://");
        out += m.capturedView(2);
        out += QLatin1String("/[redacted-path]");
        last = m.capturedEnd();
    }
    out += QStringView(text).sliced(last);
    return out;
}

} // namespace

QString scrubSecrets(const QString &text)
{
    static const QRegularExpression streamPath(QStringLiteral(R"(/(live|movie|series|timeshift)/[^/\s]+/[^/\s]+/)"));
    static const QRegularExpression login(QStringLiteral(R"((username|password)=[^&\s]+)"));
    // The lookbehind leaves "monkey=1" alone; it also keeps "key" from matching inside
    // "device_key", which therefore needs its own alternative.
    static const QRegularExpression secretParameter(
        QStringLiteral(R"((?<![A-Za-z0-9_])(password|pass|token|key|device_key|auth)=[^&\s]+)"),
        QRegularExpression::CaseInsensitiveOption);

    // Paths must go before the replacements below: an address match stops at "]", so a
    // "[redacted]" already inside a query would end it early and leave the rest of the query in
    // the text.
    QString out = redactPaths(stripUserInfo(text));
    out.replace(streamPath, QStringLiteral("/\\1/[redacted]/[redacted]/"));
    out.replace(login, QStringLiteral("\\1=[redacted]"));
    out.replace(secretParameter, QStringLiteral("\\1=[redacted]"));
    return out;
}

} // namespace zv
