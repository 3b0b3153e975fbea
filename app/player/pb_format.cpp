/*
 * Turns raw URLs, log lines, property texts and source locations into the compact forms that
 * diagnostics lines carry. The functions work on their arguments alone; what they share is a set
 * of constant tables and patterns, each built on first use. Text that yields nothing comes back as
 * a marker ("-", "?", "local") or as an empty optional, so callers need no error path. The token
 * functions filter characters first and cut to length last, while the number functions go through
 * a strict parse and a range check before a value is converted.
 */
#include "player/pb_format.h"

#include "core/crash/scrub_secrets.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace zv {

namespace {

// Lengths here are UTF-16 units. With max 160 and a high surrogate as the 160th unit, 159 units
// are kept, because its other half would fall behind the cut.
QString fmtCutTo(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype end = max;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end; // never half a character
    return text.first(end);
}

// QChar's own letter test accepts letters of other scripts, which the tokens and extensions must
// not contain.
bool fmtIsAsciiAlnum(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Blanks become "_", then only ASCII letters, digits and `extra` stay.
QString fmtKeepTokenChars(const QString &text, QLatin1StringView extra)
{
    QString out;
    out.reserve(text.size());
    // The loop variable is a copy, so a blank can be replaced before the test and then passes it
    // as "_". With ".:+-" as extra, "H.264 / AVC" becomes "H.264__AVC": both blanks stay as "_"
    // and the slash between them goes.
    for (QChar c : text) {
        if (c.isSpace())
            c = QLatin1Char('_');
        if (fmtIsAsciiAlnum(c) || c == QLatin1Char('_') || extra.contains(c))
            out.append(c);
    }
    return out;
}

int fmtDefaultPort(const QString &scheme)
{
    static const QHash<QString, int> ports{
        {QStringLiteral("http"), 80},   {QStringLiteral("https"), 443}, {QStringLiteral("ws"), 80},
        {QStringLiteral("wss"), 443},   {QStringLiteral("ftp"), 21},    {QStringLiteral("rtsp"), 554},
        {QStringLiteral("rtmp"), 1935},
    };
    // An unlisted scheme gives -1, which no explicit port equals, so pbHost then shows whatever
    // port the URL names. The keys are lower case, and the caller lowers the scheme first.
    return ports.value(scheme, -1);
}

// "void zv::MpvPlayerEngine::stop(std::source_location)" → "MpvPlayerEngine::stop".
QString fmtBareFunctionName(const char *pretty)
{
    QString text = QString::fromUtf8(pretty);
    // Template arguments of GCC's pretty names: " [with T = int]".
    if (const qsizetype with = text.indexOf(QLatin1String(" [with ")); with >= 0)
        text.truncate(with);

    // The parameter list opens at the first "(" outside angle brackets that is not part of the
    // name "operator()".
    int depth = 0;
    // Stays -1 when there is no parameter list, and the whole text is then taken as the name.
    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>') && depth > 0)
            --depth;
        else if (c == QLatin1Char('(') && depth == 0) {
            // In "bool zv::F::operator()(int) const" the first pair of brackets belongs to the
            // name. Stepping over its ")" here lets the next "(" open the parameter list.
            if (QStringView(text).first(i).endsWith(QLatin1String("operator")) && text.mid(i, 2) == QLatin1String("()")) {
                ++i;
                continue;
            }
            open = i;
            break;
        }
    }
    QString name = open >= 0 ? text.first(open) : text;

    // The return type ends at the last blank outside angle brackets.
    depth = 0;
    // In "QMap<int, int> zv::A::f" the blank after the comma lies at depth 1 and is passed over,
    // so the cut falls right before "zv::A::f".
    qsizetype blank = -1;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>') && depth > 0)
            --depth;
        else if (c == QLatin1Char(' ') && depth == 0)
            blank = i;
    }
    // A conversion operator has no return type in front: in "zv::A::operator bool" the last blank
    // is part of the name, and cutting there would leave just "bool".
    if (blank >= 0 && !QStringView(name).first(blank).endsWith(QLatin1String("operator")))
        name = name.mid(blank + 1);

    // The lookbehind limits the match to a leading "zv::", also one inside template arguments, and
    // leaves names such as "other::zv::x" or "abczv::x" whole.
    static const QRegularExpression ownNamespace(QStringLiteral("(?<![A-Za-z0-9_:])zv::"));
    name.replace(ownNamespace, QString());
    name.remove(QLatin1String("{anonymous}::"));
    // What blanks are left sit inside angle brackets or after "operator". Without them a name
    // can't contain the " < " that pbCaller puts between frames.
    name.remove(QLatin1Char(' '));
    return name;
}

QString fmtLastComponent(const char *path)
{
    const QString text = QString::fromUtf8(path);
    // Without a slash lastIndexOf gives -1, so the text is taken from 0, which is all of it.
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

// The engine's own file and the diagnostics' files never name who called.
bool fmtSkippedFile(const QString &file, const char *path)
{
    static const QStringList own{
        QStringLiteral("mpv_player_engine"), QStringLiteral("playback_diag"),  QStringLiteral("playback_diag_recorder"),
        QStringLiteral("pb_format"),         QStringLiteral("pb_console"),     QStringLiteral("pb_mpv_sampler"),
        QStringLiteral("pb_pos_tracker"),    QStringLiteral("pb_second"),
    };
    // The stem is compared, so a source file and its header are skipped by the same entry. A dot
    // at position 0 doesn't count as the start of an extension.
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? file.first(dot) : file;
    if (own.contains(stem))
        return true;
    // Locations inside the C++ library or Qt's headers (a default argument there).
    return std::string_view(path).find("/usr/include/") != std::string_view::npos;
}

} // namespace

QString pbRedact(const QString &text)
{
    // The order of the passes below matters. A URL also fits the path pattern, so it has to be
    // replaced first to come out as "<url>"; that marker has no slash, "?" or "=" for the later
    // patterns to catch.
    static const QRegularExpression url(QStringLiteral("[A-Za-z][A-Za-z0-9+.\\-]*://\\S*"));
    // Two slashes within one blank-free word make a path: "/tmp/x" is replaced, "and/or" stays.
    static const QRegularExpression path(QStringLiteral("\\S*/\\S*/\\S*"));
    static const QRegularExpression query(QStringLiteral("\\?\\S*=\\S*"));
    // The lookbehind keeps "key" from matching inside "monkey=1". The value runs up to the next
    // "&" or blank.
    static const QRegularExpression pair(
        QStringLiteral("(?<![A-Za-z0-9_])(username|user|password|pass|pwd|token|auth|key|signature|sig)=[^&\\s]+"),
        QRegularExpression::CaseInsensitiveOption);

    QString out = text;
    out.replace(url, QStringLiteral("<url>"));
    out = scrubSecrets(out);
    out.replace(path, QStringLiteral("<path>"));
    out.replace(query, QStringLiteral("<query>"));
    // The name of the pair is kept, so "user=bob" reads "user=<redacted>" and still tells what was
    // there.
    out.replace(pair, QStringLiteral("\\1=<redacted>"));
    // Line breaks and runs of blanks shrink to single blanks before the length is measured, so the
    // detail stays on one line and padding doesn't use up the 160 characters.
    out = out.simplified();
    if (out.size() > 160)
        out = fmtCutTo(out, 160) + QStringLiteral("…");
    return out;
}

std::optional<QString> pbMpvLogType(const QString &prefix, const QString &level, const QString &text)
{
    // The first match wins, so the order of the tests is part of the result. Both texts are
    // lowered here, which is why the literals below must be lower case; `level` is compared as it
    // comes.
    const QString t = text.toLower();
    const QString p = prefix.toLower();
    const auto has = [&t](const char *part) { return t.contains(QLatin1String(part)); };

    if (has("not being called or stuck"))
        return QStringLiteral("stuck");
    // An underrun counts as one of audio output by its prefix or by the word "audio" in the text.
    // The rest get a type of their own.
    if (has("underrun")) {
        if (p == QLatin1String("ao") || p.startsWith(QLatin1String("ao/")) || has("audio"))
            return QStringLiteral("underrun");
        return QStringLiteral("dunderrun");
    }
    if (has("desynchroni"))
        return QStringLiteral("desync");
    if (has("using hardware decoding"))
        return QStringLiteral("hwdec-on");
    if (has("using software decoding"))
        return QStringLiteral("hwdec-off");
    // The types above are recognised at any level, since such lines may be merely informative.
    // From here on a line below "warn" has no type.
    if (level != QLatin1String("error") && level != QLatin1String("warn") && level != QLatin1String("fatal"))
        return std::nullopt;
    // Has to come before the plain "reconnect", which this text also contains.
    if (has("will reconnect"))
        return QStringLiteral("willrc");
    if (has("reconnect"))
        return QStringLiteral("reconnect");
    if (has("prematurely"))
        return QStringLiteral("premature");
    if (has("http error") || has("server returned"))
        return QStringLiteral("http");
    if (has("too many packets"))
        return QStringLiteral("toomany");
    if (has("invalid data"))
        return QStringLiteral("invalid");
    // Reached after the tests on the text, so "Invalid data" from "ffmpeg/video" is "invalid" and
    // not "decode".
    if (p == QLatin1String("vd") || p.contains(QLatin1String("hwdec")) || p.startsWith(QLatin1String("ffmpeg/video"))
        || has("hwdec"))
        return QStringLiteral("decode");
    if (level == QLatin1String("warn"))
        return QStringLiteral("warn");
    // Both "error" and "fatal" end here.
    return QStringLiteral("error");
}

QString pbHost(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    // A plain file path has no scheme and counts as local.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return QStringLiteral("local");
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return QStringLiteral("file");
    const QString host = parsed.host();
    if (host.isEmpty())
        return QStringLiteral("?");
    const int port = parsed.port();
    // QUrl gives -1 when no port is written. For https, port 443 is left out and 8443 is shown.
    // User info, path and query never enter the result.
    if (port >= 0 && port != fmtDefaultPort(scheme))
        return host + QLatin1Char(':') + QString::number(port);
    return host;
}

QString pbContainer(const QString &url)
{
    const QString trimmed = url.trimmed();
    const QUrl parsed(trimmed, QUrl::TolerantMode);
    // The parsed path leaves out query and fragment, so a dot in a parameter isn't taken for an
    // extension. Fully encoded, a "%2F" in a name doesn't split it either.
    const QString path = parsed.isValid() ? parsed.path(QUrl::FullyEncoded) : trimmed;
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("-");
    const QString ext = last.mid(dot + 1).toLower();
    // A name that ends in a dot has an empty extension. The length limit keeps long tails after a
    // dot from passing as a container.
    if (ext.isEmpty() || ext.size() > 5 || !std::all_of(ext.begin(), ext.end(), fmtIsAsciiAlnum))
        return QStringLiteral("-");
    return ext;
}

std::optional<std::int64_t> pbByteSize(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Anchored at both ends, so a sign, an exponent or trailing text makes it no size, and the
    // result can't be negative.
    static const QRegularExpression shape(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)\\s*([KMGT])?(I)?(B)?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(*text);
    if (!m.hasMatch())
        return std::nullopt;
    const double number = m.captured(1).toDouble();
    const QString unit = m.captured(2).toUpper();
    // The "i" picks 1024 over 1000: "150MiB" is 157286400 and "1.5 MB" is 1500000. Without a unit
    // the exponent is 0 and the base makes no difference.
    const bool binary = m.hasCaptured(3) || unit.isEmpty();
    const int exponent = unit.isEmpty() ? 0 : int(QStringLiteral("KMGT").indexOf(unit)) + 1;
    const double bytes = std::round(number * std::pow(binary ? 1024.0 : 1000.0, exponent));
    // Beyond what a 64-bit count holds is no size either.
    if (!std::isfinite(bytes) || bytes >= 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(bytes);
}

QString pbTok(const std::optional<QString> &text, int max)
{
    if (!text || text->isEmpty())
        return QStringLiteral("-");
    // Filtering first means the limit counts kept characters, and as these are all ASCII the cut
    // can't split one. A text of nothing but dropped characters ends as "-".
    const QString kept = fmtKeepTokenChars(*text, QLatin1StringView(".:+-"));
    return kept.isEmpty() ? QStringLiteral("-") : kept.left(max);
}

QString pbUaTok(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return QStringLiteral("-");
    // Trimmed before filtering, otherwise blanks at the ends would turn into "_".
    const QString kept = fmtKeepTokenChars(text->trimmed(), QLatin1StringView(".:+-/();,"));
    return kept.isEmpty() ? QStringLiteral("-") : kept.left(48);
}

std::optional<std::int64_t> pbInt(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const QString t = text->trimmed();
    bool ok = false;
    // Tried before the decimal form because a double can't hold every integer above 2^53 exactly.
    const qlonglong whole = t.toLongLong(&ok, 10);
    if (ok)
        return whole;
    const std::optional<double> decimal = pbDouble(t);
    // Also catches whole numbers too long for 64 bits, which failed above and parsed as a decimal.
    // The bound lies just under 2^63, so the conversion below stays in range: "2.5" gives 3 and
    // "-2.5" gives -3.
    if (!decimal || std::fabs(*decimal) >= 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(*decimal)); // half away from zero
}

std::optional<double> pbDouble(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> pbYesNo(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // An exact match: "Yes" or " yes" gives none, which callers can tell from a real "no".
    if (*text == QLatin1String("yes"))
        return true;
    if (*text == QLatin1String("no"))
        return false;
    return std::nullopt;
}

QString pbCaller(const QList<std::source_location> &stack)
{
    QStringList frames;
    for (const std::source_location &at : stack) {
        const char *function = at.function_name();
        const char *path = at.file_name();
        // Checked before the helpers build strings from these pointers.
        if (!function || !*function || !path || !*path)
            continue;
        const QString file = fmtLastComponent(path);
        if (fmtSkippedFile(file, path))
            continue;
        const QString name = fmtBareFunctionName(function);
        if (name.isEmpty())
            continue;
        frames.append(name + QLatin1Char('(') + file + QLatin1Char(')'));
        // Counted after the skips, so frames of the engine don't use up the three places.
        if (frames.size() == 3)
            break;
    }
    return frames.isEmpty() ? QStringLiteral("?") : frames.join(QStringLiteral(" < "));
}

} // namespace zv
