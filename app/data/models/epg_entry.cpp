#include "data/models/epg_entry.h"

#include "data/models/model_support.h"
#include "data/models/parse_helpers.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>

namespace zv {

namespace {

// A positive epoch timestamp, else the date text, else nothing.
std::optional<qint64> instantOf(const QJsonValue &timestamp, const QJsonValue &dateText)
{
    if (const auto secs = parseInt(timestamp); secs && *secs > 0)
        return secs;
    if (const auto text = parseString(dateText))
        return parseDateTextSecs(*text);
    return std::nullopt;
}

bool isDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return true;
}

} // namespace

EpgProgramme::EpgProgramme() : m_d(emptyFields<Fields>()) {}

EpgProgramme::EpgProgramme(Fields fields)
{
    if (fields.stop < fields.start)
        fields.stop = fields.start;
    m_d = std::make_shared<const Fields>(std::move(fields));
}

EpgProgramme EpgProgramme::fromShortEpgJson(const QJsonObject &o)
{
    Fields f;
    f.start = instantOf(o.value("start_timestamp"_key), o.value("start"_key)).value_or(0);
    f.stop = instantOf(o.value("stop_timestamp"_key), o.value("end"_key)).value_or(f.start);
    if (auto title = parseString(o.value("title"_key)))
        f.title = decodeMaybeBase64(*title);
    if (auto description = parseString(o.value("description"_key)))
        f.description = decodeMaybeBase64(*description);
    f.channelId = parseString(o.value("channel_id"_key));
    f.hasArchive = parseBool(o.value("has_archive"_key));
    f.panelStart = parseString(o.value("start"_key));
    return EpgProgramme(std::move(f));
}

EpgProgramme EpgProgramme::fromCacheJson(const QJsonObject &o)
{
    Fields f;
    f.title = jsonTextForm(o.value("title_plain"_key)).value_or(QString());
    f.description = jsonTextForm(o.value("desc_plain"_key));
    f.start = parseInt(o.value("start_ts"_key)).value_or(0);
    f.stop = parseInt(o.value("stop_ts"_key)).value_or(0);
    f.channelId = jsonTextForm(o.value("channel_id"_key));
    f.hasArchive = parseBool(o.value("has_archive"_key));
    f.panelStart = jsonTextForm(o.value("panel_start"_key));
    return EpgProgramme(std::move(f));
}

std::optional<QString> EpgProgramme::archiveStartParam() const
{
    if (!m_d->panelStart || m_d->panelStart->size() < 16)
        return std::nullopt;
    const QStringView text(*m_d->panelStart);
    const QStringView date = text.mid(0, 10);
    const QStringView hour = text.mid(11, 2);
    const QStringView minute = text.mid(14, 2);
    const bool dateOk = isDigits(date.mid(0, 4)) && date[4] == u'-' && isDigits(date.mid(5, 2))
        && date[7] == u'-' && isDigits(date.mid(8, 2));
    if (!dateOk || !isDigits(hour) || !isDigits(minute))
        return std::nullopt;
    return date.toString() + u':' + hour.toString() + u'-' + minute.toString();
}

qint64 EpgProgramme::archiveDurationMinutes() const
{
    return std::max<qint64>(1, (m_d->stop - m_d->start) / 60);
}

void EpgProgramme::writeCache(CacheJsonWriter &w) const
{
    const Fields &f = *m_d;
    w.beginObject()
        .field("title_plain", f.title)
        .field("desc_plain", f.description)
        .field("start_ts", f.start)
        .field("stop_ts", f.stop)
        .field("channel_id", f.channelId)
        .field("has_archive", f.hasArchive)
        .field("panel_start", f.panelStart)
        .endObject();
}

QByteArray EpgProgramme::toCacheJson() const
{
    return cacheJsonOf(*this, &EpgProgramme::writeCache);
}

QString EpgProgramme::toString() const
{
    const QString start = QDateTime::fromSecsSinceEpoch(m_d->start, Qt::UTC).toString(Qt::ISODate);
    return QStringLiteral("EpgProgramme(%1 @ %2)").arg(m_d->title, start);
}

QDebug operator<<(QDebug debug, const EpgProgramme &programme)
{
    return debugModelText(std::move(debug), programme.toString());
}

} // namespace zv
