#include "data/models/linked_device.h"

#include "data/models/parse_helpers.h"

#include <QJsonArray>

namespace zv {

LinkedDevice LinkedDevice::fromJson(const QJsonObject &json)
{
    const auto text = [&json](QLatin1StringView key) { return jsonTextForm(json.value(key)); };
    LinkedDevice d;
    d.deviceId = text("device_id"_key).value_or(QString());
    if (auto name = text("name"_key))
        d.name = *name;
    d.nowWatching = text("now_watching"_key);
    d.watchingSince = text("watching_since"_key);
    d.nowRecording = text("now_recording"_key);
    d.recordingSince = text("recording_since"_key);
    d.lineKey = text("line_key"_key);
    d.lineScope = text("line_scope"_key);
    d.recordingLineKey = text("recording_line_key"_key);
    const QJsonValue live = json.value("live"_key);
    d.live = live == QJsonValue(true) || (live.isDouble() && live.toDouble() == 1.0);
    d.direct = json.value("direct"_key) != QJsonValue(false);
    return d;
}

QList<LinkedDevice> LinkedDevice::listFrom(const QJsonObject &answer)
{
    QList<LinkedDevice> devices;
    for (const QJsonObject &element : objectsOfList(answer.value("devices"_key)))
        devices.append(fromJson(element));
    return devices;
}

std::optional<LinkCode> LinkCode::fromAnswer(const QJsonObject &answer)
{
    LinkCode code{jsonTextForm(answer.value("code"_key)).value_or(QString()),
                  jsonTextForm(answer.value("pin"_key)).value_or(QString())};
    if (code.code.isEmpty() || code.pin.isEmpty())
        return std::nullopt;
    return code;
}

} // namespace zv
