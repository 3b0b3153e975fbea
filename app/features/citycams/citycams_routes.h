#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// What other features see of the city cams. UI thread only.

// One camera: a still picture, or a live stream whose id is a video id of the public video
// platform.
struct CityCam
{
    QString id;
    QString name;
    QString image; // never empty
    QString view;
    QString kind; // "image" or "youtube"

    bool isLiveStream() const { return kind == u"youtube"; }
    // A camera of one entry of the cameras answer; none unless it is an object whose "image" is
    // a non-empty text. Never throws.
    static std::optional<CityCam> tryParse(const QJsonValue &value);

    bool operator==(const CityCam &) const = default;
};

struct CityCamCity
{
    QString id;
    QString name;
    QString country;

    bool operator==(const CityCamCity &) const = default;
};

struct CityCamSet
{
    QList<CityCam> cams;
    QString credit; // an attribution line for the pictures; may be empty
    bool motion = false;

    bool operator==(const CityCamSet &) const = default;
};

// The cities with cameras; empty while the cameras source is off or when the request fails.
extern const AsyncProvider<QList<CityCamCity>> camCitiesProvider;
// The cameras of one city, by city id; disposed when nobody watches; empty while the source is
// off or when the request fails.
extern const Family<QString, AsyncProvider<CityCamSet>> camsForCityProvider;

} // namespace zv
