/*
 * Turns the measurements of one period into a printed line ending in a verdict, adds periods up
 * into sums, and reads libmpv's cache state from text. PbSecond::line calls pbVerdict, so the
 * printed verdict always comes from the same fields as the line. PbAgg::add wraps one period as a
 * sum and passes it to merge, which also joins whole sums. Values that were not read stay empty
 * and mostly print as "-", so unknown is not mistaken for zero.
 */
#include "player/pb_second.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// NaN is treated like a missing value, so it never shows up as a number in the output.
QString realText(const std::optional<double> &value, int decimals)
{
    if (!value || std::isnan(*value))
        return QStringLiteral("-");
    return QString::number(*value, 'f', decimals);
}

QString triText(const std::optional<bool> &value)
{
    return value ? (*value ? QStringLiteral("1") : QStringLiteral("0")) : QStringLiteral("-");
}

QString changeText(const std::optional<std::int64_t> &change)
{
    return change ? u'+' + QString::number(*change) : QStringLiteral("-");
}

QString typesOf(const QMap<QString, int> &types)
{
    if (types.isEmpty())
        return QStringLiteral("-");
    QStringList parts;
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        parts.append(it.key() + u':' + QString::number(it.value()));
    return parts.join(u',');
}

// Compares whole type names: "dunderrun" does not count as "underrun", and the two lead to
// different suffixes in the verdict.
bool hasType(const PbSecond &s, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (s.types.contains(QString::fromLatin1(name)))
            return true;
    return false;
}

// A libmpv seek ("M") alone is not the viewer's.
bool hasSeekLetters(const QString &actions)
{
    for (const QChar c : actions)
        if (QStringLiteral("AROLT").contains(c))
            return true;
    return false;
}

// Both limits must be met: aDef 120 with a at 0.85 is a loss, with a at 0.95 it is not. A missing
// a counts as 1.0, so aDef alone never makes a loss. The verdict and the sums share this test and
// so agree.
bool audioLoss(const PbSecond &s)
{
    return s.aDef && *s.aDef >= 100 && s.a.value_or(1.0) < 0.9;
}

} // namespace

QString PbSecond::typesText() const
{
    return typesOf(types);
}

QString PbSecond::line(const QString &playbackId) const
{
    const PbPosCounts &c = counts;
    QString avs = QStringLiteral("-");
    // QString::number writes only the minus sign, so the plus is added by hand: 0.0421 becomes
    // "+0.042" and -0.01 becomes "-0.010".
    if (avsync && !std::isnan(*avsync))
        avs = (*avsync >= 0 ? QStringLiteral("+") : QString()) + QString::number(*avsync, 'f', 3);
    const QString rd = readMs ? QString::number(*readMs, 'f', 1) + (readViaSamplingThread ? u'h' : u'm') : QStringLiteral("-");
    // The pieces are joined with single spaces at the end. Actions and the drop count as read are
    // added with + and not through arg(), so a percent sign in them cannot be taken for a marker.
    QStringList f;
    f << QStringLiteral("PBDIAG %1 s t=%2 @%3").arg(playbackId).arg(t).arg(clock)
      << QStringLiteral("pos=") + realText(pos, 2)
      << QStringLiteral("stops=%1 stopMs=%2 maxStop=%3 noA=%4").arg(c.stops).arg(c.stopMs).arg(c.maxStop).arg(c.noAudioStops)
      << QStringLiteral("vhold=%1/%2/%3").arg(c.vholds).arg(c.vholdMs).arg(c.maxVhold)
      << QStringLiteral("back=%1/%2 fwd=%3").arg(c.backs).arg(c.maxBack).arg(c.forwards)
      << QStringLiteral("open=%1 pt=%2/%3 pz=%4 bf=%5/%6").arg(open).arg(pauses).arg(unaskedPauses).arg(pausedMs).arg(bufferingStarts).arg(bufferingMs)
      << QStringLiteral("sk=") + (actions.isEmpty() ? QStringLiteral("-") : actions)
      << QStringLiteral("pev=%1 pgap=%2").arg(c.positions).arg(c.maxStep)
      << QStringLiteral("v=") + realText(v, 2) << QStringLiteral("a=") + realText(a, 2)
      << QStringLiteral("aDef=") + (aDef ? QString::number(*aDef) : QStringLiteral("-"))
      << QStringLiteral("cache=") + realText(cache, 1) << QStringLiteral("cmin=") + realText(cmin, 1)
      << QStringLiteral("in=") + realText(in, 1) << QStringLiteral("br=") + realText(br, 1)
      << QStringLiteral("x=") + realText(x, 2)
      << QStringLiteral("full=") + triText(full) << QStringLiteral("ur=") + triText(underrun)
      << QStringLiteral("pfc=") + triText(pausedForCache) << QStringLiteral("idle=") + triText(idle)
      << QStringLiteral("pause=") + triText(pause) << QStringLiteral("seek=") + triText(seeking)
      << QStringLiteral("drop=") + changeText(dropChange) + u'/' + dropValue.value_or(QStringLiteral("-"))
      << QStringLiteral("ddrop=") + changeText(decoderDropChange) << QStringLiteral("avs=") + avs
      << QStringLiteral("lag=%1/%2").arg(lagMax).arg(lagSum) << QStringLiteral("rd=") + rd
      << QStringLiteral("ff=%1/%2/%3").arg(frames).arg(framesOver16).arg(framesOver50)
      << QStringLiteral("ml=%1").arg(mpvLogLines) << QStringLiteral("w=") + typesText()
      << QStringLiteral("oth=%1").arg(otherStreams) << QStringLiteral("=>") << pbVerdict(*this);
    return f.join(u' ');
}

// The base word comes from a ladder in which the first match wins, so the order of the branches is
// their ranking. The suffixes are then tested one by one and several can apply: a second with a
// stop and a viewer's seek reads "STOP+SEEK" if nothing else was wrong.
QString pbVerdict(const PbSecond &s)
{
    const PbPosCounts &c = s.counts;
    const bool seekLetters = hasSeekLetters(s.actions);
    const bool pauseOn = s.pause.value_or(false);
    QString base;
    if (!s.pos && c.positions == 0)
        base = QStringLiteral("NOPOS");
    else if (c.stops > 0 || c.stopMs > 0)
        base = QStringLiteral("STOP");
    else if (s.open >= 500 && s.a && *s.a < 0.5 && !pauseOn)
        base = QStringLiteral("STOP");
    else if (c.backs > 0)
        base = QStringLiteral("BACK");
    else if (s.pausedMs >= 900)
        base = QStringLiteral("PAUSED");
    else if (pauseOn && s.v.value_or(0.0) < 0.2)
        base = QStringLiteral("PAUSED");
    else if (seekLetters)
        base = QStringLiteral("SEEK");
    else if (c.vholds > 0 || c.vholdMs > 0)
        base = QStringLiteral("VHOLD");
    else if (s.open >= 150)
        base = QStringLiteral("GAP");
    else if (audioLoss(s))
        base = QStringLiteral("ALOSS");
    else if (c.forwards > 0)
        base = QStringLiteral("SKIP");
    else
        base = QStringLiteral("OK");

    QString v = base;
    const bool eof = s.endOfFile.value_or(false);
    // End of file excuses only a low cache, not a low cmin: at the end, cache 0.2 adds nothing
    // while cmin 0.2 still adds the suffix. An unknown end of file counts as not reached, and
    // comparisons with NaN are false, so NaN does not trigger it.
    if (s.underrun.value_or(false) || s.pausedForCache.value_or(false) || (s.cmin && *s.cmin < 0.3)
        || (s.cache && *s.cache < 0.5 && !eof) || hasType(s, {"dunderrun"}))
        v += QStringLiteral("+STARVE");
    // Held back when the cache is full or the file has ended; if either is unknown, it counts as
    // not so.
    if (s.x && *s.x < 0.9 && !s.full.value_or(false) && !eof)
        v += QStringLiteral("+SLOWIN");
    if (hasType(s, {"willrc", "reconnect", "premature", "http", "invalid"}))
        v += QStringLiteral("+NET");
    if (hasType(s, {"underrun"}))
        v += QStringLiteral("+UNDERRUN");
    if (hasType(s, {"stuck"}))
        v += QStringLiteral("+STUCK");
    // Left out after ALOSS, which already says it, and after STOP, which outranks it.
    if (audioLoss(s) && base != QLatin1String("STOP") && base != QLatin1String("ALOSS"))
        v += QStringLiteral("+ALOSS");
    if (s.bufferingStarts > 0)
        v += QStringLiteral("+IDLE");
    // An unasked pause is marked even when the base is PAUSED; an ordinary one is not repeated
    // there.
    if (s.unaskedPauses > 0)
        v += QStringLiteral("+UNASKED");
    else if (s.pauses > 0 && base != QLatin1String("PAUSED"))
        v += QStringLiteral("+PAUSE");
    if (s.lagMax >= 100)
        v += QStringLiteral("+MAIN");
    // Keeps the seek visible when a higher branch of the ladder took the base word.
    if (seekLetters && base != QLatin1String("SEEK"))
        v += QStringLiteral("+SEEK");
    // A counter that was not read or that went down adds nothing.
    if (s.dropChange && *s.dropChange > 0)
        v += QStringLiteral("+DROP");
    if (s.framesOver50 > 0)
        v += QStringLiteral("+JANK");
    return v;
}

// Fills a temporary sum and leaves the combining to merge, so the choice between adding, maximum
// and minimum is made in one place. A new field has to be set here, combined in merge and printed
// in body, or it is lost on the way.
void PbAgg::add(const PbSecond &s)
{
    // One second is a sum of one.
    const PbPosCounts &c = s.counts;
    PbAgg one(key);
    one.secs = 1;
    one.stops = c.stops;
    one.stopMs = c.stopMs;
    one.maxStop = c.maxStop;
    one.noAudioStops = c.noAudioStops;
    one.vholds = c.vholds;
    one.vholdMs = c.vholdMs;
    one.maxVhold = c.maxVhold;
    one.backs = c.backs;
    one.maxBack = c.maxBack;
    one.forwards = c.forwards;
    one.pauses = s.pauses;
    one.unaskedPauses = s.unaskedPauses;
    one.pausedMs = s.pausedMs;
    one.bufferingStarts = s.bufferingStarts;
    one.bufferingMs = s.bufferingMs;
    one.lagMax = s.lagMax;
    one.lagSum = s.lagSum;
    // A falling counter gives a negative change, which would take away drops already summed.
    one.drops = s.dropChange && *s.dropChange > 0 ? *s.dropChange : 0;
    one.janky = s.framesOver50;
    one.audioDeficit = s.aDef.value_or(0);
    one.audioLossSecs = audioLoss(s) ? 1 : 0;
    // Takes the lower of the two readings. NaN must be skipped: once it was the minimum it would
    // stay, since no number compares as less than it.
    for (const std::optional<double> &ahead : {s.cache, s.cmin})
        if (ahead && !std::isnan(*ahead))
            one.leastCache = one.leastCache ? std::min(*one.leastCache, *ahead) : *ahead;
    // Sum and count go together so that seconds without a value stay out of the mean: 8.0, none
    // and 4.0 average to 6.0 and not 4.0.
    if (s.in) {
        one.inSum = *s.in;
        one.inCount = 1;
    }
    if (s.br) {
        one.brSum = *s.br;
        one.brCount = 1;
    }
    one.types = s.types;
    merge(one);
}

// Leaves key as it is, so a sum built from several minutes keeps the key it was created with.
// Counts and durations add up, the max fields and lagMax take the larger value.
void PbAgg::merge(const PbAgg &o)
{
    secs += o.secs;
    stops += o.stops;
    stopMs += o.stopMs;
    maxStop = std::max(maxStop, o.maxStop);
    noAudioStops += o.noAudioStops;
    vholds += o.vholds;
    vholdMs += o.vholdMs;
    maxVhold = std::max(maxVhold, o.maxVhold);
    backs += o.backs;
    maxBack = std::max(maxBack, o.maxBack);
    forwards += o.forwards;
    pauses += o.pauses;
    unaskedPauses += o.unaskedPauses;
    pausedMs += o.pausedMs;
    bufferingStarts += o.bufferingStarts;
    bufferingMs += o.bufferingMs;
    lagMax = std::max(lagMax, o.lagMax);
    lagSum += o.lagSum;
    drops += o.drops;
    janky += o.janky;
    audioDeficit += o.audioDeficit;
    audioLossSecs += o.audioLossSecs;
    // An empty value means nothing was read and must not pull the minimum to zero.
    if (o.leastCache)
        leastCache = leastCache ? std::min(*leastCache, *o.leastCache) : *o.leastCache;
    inSum += o.inSum;
    inCount += o.inCount;
    brSum += o.brSum;
    brCount += o.brCount;
    // A type not seen before is inserted with 0 and then raised.
    for (auto it = o.types.cbegin(); it != o.types.cend(); ++it)
        types[it.key()] += it.value();
}

QString PbAgg::body() const
{
    // The zero check avoids a division by zero and prints "-" when no second had a value.
    const auto average = [](double sum, int count) {
        return count == 0 ? QStringLiteral("-") : QString::number(sum / count, 'f', 1);
    };
    // Markers start again at %1 in each piece, so a value added in the middle shifts the arguments
    // behind it.
    return QStringLiteral("secs=%1 stops=%2/%3ms/max%4 noA=%5 vhold=%6/%7ms/max%8 back=%9/max%10 fwd=%11")
               .arg(secs)
               .arg(stops)
               .arg(stopMs)
               .arg(maxStop)
               .arg(noAudioStops)
               .arg(vholds)
               .arg(vholdMs)
               .arg(maxVhold)
               .arg(backs)
               .arg(maxBack)
               .arg(forwards)
           + QStringLiteral(" pt=%1/%2 pz=%3 bf=%4/%5 lag=%6/%7 aDef=%8 aloss=%9")
                 .arg(pauses)
                 .arg(unaskedPauses)
                 .arg(pausedMs)
                 .arg(bufferingStarts)
                 .arg(bufferingMs)
                 .arg(lagMax)
                 .arg(lagSum)
                 .arg(audioDeficit)
                 .arg(audioLossSecs)
           + QStringLiteral(" cmin=") + realText(leastCache, 1) + QStringLiteral(" in=") + average(inSum, inCount)
           + QStringLiteral(" br=") + average(brSum, brCount) + QStringLiteral(" drop=%1 ff50=%2 w=").arg(drops).arg(janky)
           + typesOf(types);
}

// A field stays empty when its key is absent or unusable, which callers can tell from false or 0.
// Missing or blank text gives a state with every field empty.
PbCacheState pbParseCacheState(const std::optional<QString> &text)
{
    PbCacheState state;
    if (!text || text->trimmed().isEmpty())
        return state;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && json.isObject()) {
        const QJsonObject o = json.object();
        // Accepts only a real JSON boolean; the string "true" gives none.
        const auto flag = [&o](const char *key) -> std::optional<bool> {
            const QJsonValue value = o.value(QLatin1String(key));
            return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
        };
        const auto number = [&o](const char *key) -> std::optional<std::int64_t> {
            const QJsonValue value = o.value(QLatin1String(key));
            // JSON numbers are read as doubles and cut towards zero, so 1234.9 becomes 1234.
            return value.isDouble() ? std::optional<std::int64_t>(std::int64_t(std::trunc(value.toDouble()))) : std::nullopt;
        };
        state.underrun = flag("underrun");
        state.eof = flag("eof");
        state.idle = flag("idle");
        state.rawInputRate = number("raw-input-rate");
        state.fwBytes = number("fw-bytes");
        return state;
    }
    // A cut or odd text: each key on its own.
    const auto flag = [&text](const char *key) -> std::optional<bool> {
        // The quotes belong to the pattern, so a key is not found inside a longer one. From
        // {"underrun":true,"fw-bytes":120,"raw the flag and the 120 are still read, and the other
        // fields stay empty.
        const QRegularExpression re(QStringLiteral("\"%1\"\\s*:\\s*(true|false)").arg(QLatin1String(key)));
        const QRegularExpressionMatch m = re.match(*text);
        return m.hasMatch() ? std::optional<bool>(m.captured(1) == QLatin1String("true")) : std::nullopt;
    };
    const auto number = [&text](const char *key) -> std::optional<std::int64_t> {
        const QRegularExpression re(QStringLiteral("\"%1\"\\s*:\\s*(\\d+)").arg(QLatin1String(key)));
        const QRegularExpressionMatch m = re.match(*text);
        bool ok = false;
        // ok stays false when nothing matched and turns false when the digits overflow 64 bits, so
        // both cases give none instead of 0.
        const std::int64_t value = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
        return ok ? std::optional<std::int64_t>(value) : std::nullopt;
    };
    state.underrun = flag("underrun");
    state.eof = flag("eof");
    state.idle = flag("idle");
    state.rawInputRate = number("raw-input-rate");
    state.fwBytes = number("fw-bytes");
    return state;
}

} // namespace zv
