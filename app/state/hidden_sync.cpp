#include "state/hidden_sync.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <stdexcept>
#include <utility>

namespace zv {

namespace {

const QString playlistScopeSeparator = QStringLiteral("::");

// Base key and content type of the synced sets.
const std::array<std::pair<QString, QString>, 4> &syncedBases()
{
    static const std::array<std::pair<QString, QString>, 4> bases{{
        {QStringLiteral("hidden_live_categories"), QStringLiteral("live_cat")},
        {QStringLiteral("hidden_vod_categories"), QStringLiteral("vod_cat")},
        {QStringLiteral("hidden_series_categories"), QStringLiteral("series_cat")},
        {QStringLiteral("hidden_channels"), QStringLiteral("channel")},
    }};
    return bases;
}

// The base a key belongs to and the playlist id after it; none for an unsynced key.
std::optional<std::pair<QString, QString>> splitKey(const QString &key)
{
    for (const auto &[base, contentType] : syncedBases()) {
        if (key == base)
            return std::pair{contentType, QString()};
        const QString prefix = base + playlistScopeSeparator;
        if (key.startsWith(prefix) && key.size() > prefix.size())
            return std::pair{contentType, key.mid(prefix.size())};
    }
    return std::nullopt;
}

} // namespace

bool HiddenSync::isHiddenKey(const QString &key)
{
    return splitKey(key).has_value();
}

QCoro::Task<void> HiddenSync::stamp(PreferencesStore &prefs, Clock &clock, QString key, QStringList ids, StampOptions options)
{
    if (!isHiddenKey(key))
        co_return;
    const QString stampsKey = stampKey(key);
    QJsonObject stamps;
    if (const std::optional<QString> stored = prefs.getString(stampsKey))
        stamps = QJsonDocument::fromJson(stored->toUtf8()).object();

    const qint64 now = clock.nowMs();
    for (const QString &id : std::as_const(ids))
        stamps.insert(id, double(options.times.value(id, now)));
    if (options.keepOnly) {
        for (const QString &id : stamps.keys())
            if (!options.keepOnly->contains(id))
                stamps.remove(id);
    }

    if (stamps.isEmpty())
        prefs.remove(stampsKey);
    else
        prefs.setString(stampsKey, QString::fromUtf8(QJsonDocument(stamps).toJson(QJsonDocument::Compact)));
}

int HiddenSync::rowCount(const PreferencesStore &prefs)
{
    int rows = 0;
    for (const QString &key : prefs.keys(QStringLiteral("hidden_"))) {
        if (key.startsWith(kStampPrefix) || key.endsWith(QLatin1String("::at")) || !isHiddenKey(key))
            continue;
        const std::optional<QStringList> ids = prefs.getStringList(key);
        if (!ids)
            throw std::runtime_error("hidden set " + key.toStdString() + " is not a list");
        for (const QString &id : *ids)
            rows += id.isEmpty() ? 0 : 1;
    }
    return rows;
}

HiddenSync::Tombstone HiddenSync::tombstone(const QString &id, const QString &key)
{
    const auto split = splitKey(key);
    if (!split)
        return Tombstone{QString(), id, QString()};
    return Tombstone{split->first, id, split->second};
}

} // namespace zv
