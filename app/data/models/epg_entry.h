#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class QDebug;

namespace zv {

class CacheJsonWriter;

struct EpgProgrammeFields
{
    QString title; // "" when unknown
    std::optional<QString> description;
    qint64 start = 0; // epoch seconds, UTC
    qint64 stop = 0;  // epoch seconds, UTC; never before start
    std::optional<QString> channelId;
    bool hasArchive = false; // the panel keeps a recording for catch-up
    // The panel's own start text, trimmed, kept as the source of the catch-up parameter.
    std::optional<QString> panelStart;

    bool operator==(const EpgProgrammeFields &) const = default;
};

// One programme of a channel's guide; an immutable shared object compared by identity.
class EpgProgramme
{
public:
    using Fields = EpgProgrammeFields;

    EpgProgramme();
    // A stop before the start is moved up to the start.
    explicit EpgProgramme(Fields fields);

    // One element of the epg_listings of get_short_epg or get_simple_data_table.
    static EpgProgramme fromShortEpgJson(const QJsonObject &object);
    // The guide cache form written by writeCache.
    static EpgProgramme fromCacheJson(const QJsonObject &object);

    const QString &title() const { return m_d->title; }
    const std::optional<QString> &description() const { return m_d->description; }
    qint64 start() const { return m_d->start; }
    qint64 stop() const { return m_d->stop; }
    const std::optional<QString> &channelId() const { return m_d->channelId; }
    bool hasArchive() const { return m_d->hasArchive; }
    const std::optional<QString> &panelStart() const { return m_d->panelStart; }
    const Fields &fields() const { return *m_d; }

    // The catch-up start parameter "YYYY-MM-DD:HH-MM" taken from panelStart, or nothing.
    std::optional<QString> archiveStartParam() const;
    // The length in whole minutes, at least 1.
    qint64 archiveDurationMinutes() const;

    void writeCache(CacheJsonWriter &writer) const;
    QByteArray toCacheJson() const;

    QString toString() const;
    bool operator==(const EpgProgramme &other) const { return m_d == other.m_d; }

private:
    std::shared_ptr<const Fields> m_d;
};

QDebug operator<<(QDebug debug, const EpgProgramme &programme);

} // namespace zv
