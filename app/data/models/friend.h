#pragma once

#include "data/models/shared_programme.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace zv {

// Readers of the friends answers. The service sends the same field as a text, a number or
// null, so every model below reads it through one of these.
// The value's text form; the empty text for null or absent.
QString friendText(const QJsonValue &value);
// The value's text form; none for null, absent or empty.
std::optional<QString> friendTextOrNone(const QJsonValue &value);
// A whole number as it is, else the value's text as a decimal integer; 0 when that fails.
qint64 friendInteger(const QJsonValue &value);

// One person in a friend list. `mine`: my alias for them; `nick`: my nickname as they see me.
struct Friend
{
    QString name;
    QString code; // their friend code
    std::optional<QString> mine;
    std::optional<QString> nick;

    static Friend fromJson(const QJsonObject &json);
    // The trimmed name, or "ZelvoView user" when there is none.
    QString displayName() const;
    // Trimmed; none when nothing is left.
    std::optional<QString> myAlias() const;
    std::optional<QString> myNickname() const;
    bool operator==(const Friend &) const = default;
};

struct FriendList
{
    QList<Friend> friends;
    QList<Friend> incoming; // requests to this user
    QList<Friend> outgoing; // requests this user sent

    static FriendList fromJson(const QJsonObject &answer);
    bool operator==(const FriendList &) const = default;
};

// What a friend code stands for.
struct FriendLookup
{
    bool found = false;
    QString name;
    QString status = QStringLiteral("none");

    static FriendLookup fromJson(const QJsonObject &answer);
    bool operator==(const FriendLookup &) const = default;
};

// This user's own name and friend code.
struct FriendProfile
{
    QString name;
    QString code;

    static FriendProfile fromJson(const QJsonObject &answer);
    bool operator==(const FriendProfile &) const = default;
};

// What the share sheet sends: one channel, film or series; `extra` holds the per-kind details.
struct ShareableContent
{
    QString kind; // "channel", "movie" or "series"
    QString refId;
    QString title;
    QString logo;
    QVariantMap extra;
};

// A share a friend sent. `ts` is in seconds. Its JSON form is also what the inbox keeps.
struct SharedItem
{
    qint64 id = 0;
    QString kind; // "channel", "movie", "series"
    std::optional<QString> refId;
    QString title;
    std::optional<QString> logo;
    std::optional<QJsonObject> extra;
    std::optional<QString> note;
    bool seen = false;
    qint64 ts = 0;
    QString fromName = QStringLiteral("A friend");
    QString fromCode;

    static SharedItem fromJson(const QJsonObject &json);
    // Compact JSON text, keys in a fixed order; absent optional fields are left out, so
    // fromJson gives back the same item.
    QByteArray toJson() const;
    // What was on a shared channel when it was sent; none when the share carries none.
    std::optional<SharedProgramme> programme() const { return SharedProgramme::fromExtra(extra); }
    bool operator==(const SharedItem &) const = default;
};

// A share this user sent.
struct SentShare
{
    qint64 id = 0;
    QString kind;
    std::optional<QString> refId;
    QString title;
    std::optional<QString> logo;
    std::optional<QJsonObject> extra;
    qint64 ts = 0;
    QString toName = QStringLiteral("A friend");
    bool seen = false;
    std::optional<qint64> seenTs;

    static SentShare fromJson(const QJsonObject &json);
    // The answer's "shares" when it is a list (elements that are not objects skipped), else none.
    static QList<SentShare> listFrom(const QJsonObject &answer);
    bool operator==(const SentShare &) const = default;
};

// The received shares with how many are not seen yet.
struct ShareInbox
{
    QList<SharedItem> shares;
    qint64 unseen = 0;

    static ShareInbox fromJson(const QJsonObject &json);
    // {"shares", "unseen"} as compact JSON text, which fromJson reads back.
    QByteArray toJson() const;
    bool operator==(const ShareInbox &) const = default;
};

} // namespace zv
