#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// A device linked to this one on the maker's service. Texts are kept as sent.
struct LinkedDevice
{
    QString deviceId;
    QString name = QStringLiteral("Device");
    std::optional<QString> nowWatching;
    std::optional<QString> watchingSince;
    std::optional<QString> nowRecording;
    std::optional<QString> recordingSince;
    std::optional<QString> lineKey;
    std::optional<QString> lineScope;
    std::optional<QString> recordingLineKey;
    bool live = false;  // present now
    bool direct = true; // linked with this device itself, not through another one

    static LinkedDevice fromJson(const QJsonObject &json);
    // The "devices" list of a link answer; anything but a list gives none, non-objects are skipped.
    static QList<LinkedDevice> listFrom(const QJsonObject &answer);
    bool operator==(const LinkedDevice &) const = default;
};

// This device's link code and the PIN that goes with it. Secrets: never logged or stored.
struct LinkCode
{
    QString code;
    QString pin;

    // None unless both are non-empty.
    static std::optional<LinkCode> fromAnswer(const QJsonObject &answer);
    bool operator==(const LinkCode &) const = default;
};

} // namespace zv
