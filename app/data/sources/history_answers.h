#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// A viewing on another device of the account, as the service's history lists it.
struct RemoteHistoryRow
{
    QString contentType{};
    QString contentId;
    QString playlistId; // empty when the service sent none
    std::optional<QString> categoryId{};
    qint64 watchedAt = 0; // epoch seconds
    bool isAdult = false;
    QString title; // empty when none
    std::optional<QString> imageUrl{};
    QString deviceName = QStringLiteral("Another device");
    std::optional<QString> seriesId{}; // none when blank
    qint64 positionSecs = 0;
    std::optional<qint64> durationSecs{};
    std::optional<QString> containerExt{};
    std::optional<QString> year{};
    std::optional<QString> episodeLabel{};

    bool operator==(const RemoteHistoryRow &) const = default;
};

// One device of the account, as devices.php lists it.
struct AccountDevice
{
    QString name = QStringLiteral("Device");
    bool isSelf = false;

    bool operator==(const AccountDevice &) const = default;
};

// Readers of the history answers. Pure; none throws. A number is a JSON number, cut towards
// zero and held within the target's range.

// A push's `saved`: 0 when absent; none (a failed push) when present but not a number.
std::optional<int> historySavedFrom(const QJsonObject &answer);
// A pull's `rows`: one row per object, in order; no list is no rows. None (a failed pull) when
// any row holds a number field that is present, not null and not a number.
std::optional<QList<RemoteHistoryRow>> remoteHistoryFrom(const QJsonObject &answer);
// One row of a pull; none as above.
std::optional<RemoteHistoryRow> remoteHistoryRowFrom(const QJsonObject &row);
// The `devices` objects, in order; anything but a list is none of them.
QList<AccountDevice> accountDevicesFrom(const QJsonObject &answer);

} // namespace zv
