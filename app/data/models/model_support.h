#pragma once

#include "data/models/cache_json_writer.h"
#include "data/models/parse_helpers.h"

#include <QByteArray>
#include <QDebug>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// What the catalogue models' sources share; included by those sources only, so the templates
// here stay out of every other unit. Header-only, so that it adds no unit to the build batches.

namespace zv {

// The one empty value behind every default-constructed model of a kind, so that two of them
// compare equal by identity.
template <typename Fields>
const std::shared_ptr<const Fields> &emptyFields()
{
    static const auto empty = std::make_shared<const Fields>();
    return empty;
}

// One model's cache form on its own, from the same member that appends it to a list.
template <typename Model>
QByteArray cacheJsonOf(const Model &model, void (Model::*write)(CacheJsonWriter &) const)
{
    QByteArray out;
    CacheJsonWriter writer(out);
    (model.*write)(writer);
    return out;
}

// A copy of a film or series carrying `playlistId`; a blank id keeps the very same object.
template <typename Model>
Model withPlaylistId(const Model &model, const QString &playlistId)
{
    if (playlistId.trimmed().isEmpty())
        return model;
    typename Model::Fields f = model.fields();
    f.playlistId = playlistId;
    return Model(std::move(f));
}

// "backdrop_path" as a list of none or one address, the shape panels send, so that
// parseBackdrop reads the cache form like an answer.
inline void writeBackdropPath(CacheJsonWriter &w, const std::optional<QString> &backdrop)
{
    w.key("backdrop_path").beginArray();
    if (backdrop)
        w.value(*backdrop);
    w.endArray();
}

// The running time of a details `info` object: "duration" as H:MM:SS, else "duration_secs".
inline std::optional<qint64> parseInfoDurationSecs(const QJsonObject &info)
{
    if (auto secs = parseHmsSecs(info.value("duration"_key)))
        return secs;
    return parseRuntimeSecs(info.value("duration_secs"_key));
}

// A model's toString() form, unquoted.
inline QDebug debugModelText(QDebug debug, const QString &text)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << text;
    return debug;
}

} // namespace zv
