/*
 * Turns one JSON entry into a camera: an unusable image rejects the entry, while the other fields
 * fall back to defaults.
 */
#include "features/citycams/citycams_routes.h"

#include <QJsonObject>

namespace zv {

std::optional<CityCam> CityCam::tryParse(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue image = o.value(QLatin1StringView("image"));
    if (!image.isString() || image.toString().isEmpty())
        return std::nullopt;
    // A default replaces a missing or non-text value only; an empty text is kept, so a name of ""
    // stays empty.
    const auto textOr = [&o](QLatin1StringView key, const QString &fallback) {
        const QJsonValue v = o.value(key);
        return v.isString() ? v.toString() : fallback;
    };
    CityCam cam;
    cam.image = image.toString();
    cam.id = textOr(QLatin1StringView("id"), cam.image);
    cam.name = textOr(QLatin1StringView("name"), QStringLiteral("Camera"));
    cam.view = textOr(QLatin1StringView("view"), QString());
    cam.kind = textOr(QLatin1StringView("kind"), QStringLiteral("image"));
    return cam;
}

} // namespace zv
