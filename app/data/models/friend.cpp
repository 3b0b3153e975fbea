#include "data/models/friend.h"

#include "data/models/parse_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <nlohmann/json.hpp>

namespace zv {

namespace {

using ordered_json = nlohmann::ordered_json;

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString kept = text->trimmed();
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

std::optional<QJsonObject> objectOrNone(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

QList<Friend> friendsAt(const QJsonObject &answer, QLatin1StringView key)
{
    QList<Friend> people;
    for (const QJsonObject &element : objectsOfList(answer.value(key)))
        people.append(Friend::fromJson(element));
    return people;
}

// What a received and a sent share both carry, read alike.
template <typename Share>
void readShareContent(Share &share, const QJsonObject &json)
{
    share.id = friendInteger(json.value("id"_key));
    share.kind = friendText(json.value("kind"_key));
    share.refId = friendTextOrNone(json.value("ref_id"_key));
    share.title = friendText(json.value("title"_key));
    share.logo = friendTextOrNone(json.value("logo"_key));
    share.extra = objectOrNone(json.value("extra"_key));
    share.ts = friendInteger(json.value("ts"_key));
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Qt's writer keeps numbers and texts exactly; the ordered form only keeps the keys in turn.
ordered_json orderedCopy(const QJsonObject &object)
{
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
}

ordered_json sharedItemJson(const SharedItem &item)
{
    ordered_json json = ordered_json::object();
    json["id"] = item.id;
    json["kind"] = utf8(item.kind);
    if (item.refId)
        json["ref_id"] = utf8(*item.refId);
    json["title"] = utf8(item.title);
    if (item.logo)
        json["logo"] = utf8(*item.logo);
    if (item.extra)
        json["extra"] = orderedCopy(*item.extra);
    if (item.note)
        json["note"] = utf8(*item.note);
    json["seen"] = item.seen;
    json["ts"] = item.ts;
    json["from_name"] = utf8(item.fromName);
    json["from_code"] = utf8(item.fromCode);
    return json;
}

QByteArray dumped(const ordered_json &json)
{
    const std::string text = json.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString orDefault(QString text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

QString friendText(const QJsonValue &value)
{
    return jsonTextForm(value).value_or(QString());
}

std::optional<QString> friendTextOrNone(const QJsonValue &value)
{
    std::optional<QString> text = jsonTextForm(value);
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

qint64 friendInteger(const QJsonValue &value)
{
    if (value.isDouble()) {
        // toInteger answers its default for anything that is not a whole qint64.
        const qint64 whole = value.toInteger(0);
        if (whole == value.toInteger(1))
            return whole;
    }
    bool parsed = false;
    const qint64 number = friendText(value).trimmed().toLongLong(&parsed, 10);
    return parsed ? number : 0;
}

Friend Friend::fromJson(const QJsonObject &json)
{
    return Friend{friendText(json.value("name"_key)), friendText(json.value("code"_key)),
                  friendTextOrNone(json.value("mine"_key)), friendTextOrNone(json.value("nick"_key))};
}

QString Friend::displayName() const
{
    return orDefault(name.trimmed(), QStringLiteral("ZelvoView user"));
}

std::optional<QString> Friend::myAlias() const
{
    return trimmedOrNone(mine);
}

std::optional<QString> Friend::myNickname() const
{
    return trimmedOrNone(nick);
}

FriendList FriendList::fromJson(const QJsonObject &answer)
{
    return FriendList{friendsAt(answer, "friends"_key), friendsAt(answer, "incoming"_key), friendsAt(answer, "outgoing"_key)};
}

FriendLookup FriendLookup::fromJson(const QJsonObject &answer)
{
    return FriendLookup{answer.value("found"_key) == QJsonValue(true), friendText(answer.value("name"_key)),
                        orDefault(friendText(answer.value("status"_key)), QStringLiteral("none"))};
}

FriendProfile FriendProfile::fromJson(const QJsonObject &answer)
{
    return FriendProfile{friendText(answer.value("name"_key)), friendText(answer.value("code"_key))};
}

SharedItem SharedItem::fromJson(const QJsonObject &json)
{
    SharedItem item;
    readShareContent(item, json);
    item.note = friendTextOrNone(json.value("note"_key));
    item.seen = json.value("seen"_key) == QJsonValue(true);
    item.fromName = orDefault(friendText(json.value("from_name"_key)), QStringLiteral("A friend"));
    item.fromCode = friendText(json.value("from_code"_key));
    return item;
}

QByteArray SharedItem::toJson() const
{
    return dumped(sharedItemJson(*this));
}

SentShare SentShare::fromJson(const QJsonObject &json)
{
    SentShare share;
    readShareContent(share, json);
    share.toName = orDefault(friendText(json.value("to_name"_key)), QStringLiteral("A friend"));
    const QJsonValue seen = json.value("seen"_key);
    share.seen = seen == QJsonValue(true) || (seen.isDouble() && seen.toDouble() == 1.0);
    if (const QJsonValue seenTs = json.value("seen_ts"_key); !seenTs.isUndefined() && !seenTs.isNull())
        share.seenTs = friendInteger(seenTs);
    return share;
}

QList<SentShare> SentShare::listFrom(const QJsonObject &answer)
{
    QList<SentShare> shares;
    for (const QJsonObject &element : objectsOfList(answer.value("shares"_key)))
        shares.append(fromJson(element));
    return shares;
}

ShareInbox ShareInbox::fromJson(const QJsonObject &json)
{
    ShareInbox inbox;
    for (const QJsonObject &element : objectsOfList(json.value("shares"_key)))
        inbox.shares.append(SharedItem::fromJson(element));
    inbox.unseen = friendInteger(json.value("unseen"_key));
    return inbox;
}

QByteArray ShareInbox::toJson() const
{
    ordered_json json = ordered_json::object();
    ordered_json list = ordered_json::array();
    for (const SharedItem &item : shares)
        list.push_back(sharedItemJson(item));
    json["shares"] = std::move(list);
    json["unseen"] = unseen;
    return dumped(json);
}

} // namespace zv
