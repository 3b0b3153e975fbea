// TEMP STUB (lead) - replaced by the feed helper's file
#include "features/home/short_clips.h"
#include "core/reactive/ref.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QRegularExpression>
namespace zv {
std::optional<ShortClip> ShortClip::tryParse(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    if (!o.value("id").isString() || o.value("id").toString().isEmpty()) return std::nullopt;
    QString t = o.value("title").toString().trimmed();
    return ShortClip{o.value("id").toString(), t.isEmpty() ? QStringLiteral("Short") : t, o.value("channel").toString().trimmed()};
}
QString ShortClip::displayTitle() const
{
    QString t = title;
    t.replace(QRegularExpression("(\\s|^)#[^\\s#]+"), " ");
    return t.simplified();
}
QString ShortClip::label() const { const QString d = displayTitle(); return !d.isEmpty() ? d : !channel.isEmpty() ? channel : title; }
QUrl ShortClip::thumb() const { return QUrl("http://127.0.0.1:1/vi/" + id + "/oardefault.jpg"); }
QList<ShortClip> parseShortClips(const QByteArray &) { return {}; }
const Provider<Clock *> shortsClockProvider = Provider<Clock *>([](Ref &) { return &systemClock(); }).named("shortsClockProvider");
const AsyncProvider<QList<ShortClip>> trendingShortsProvider =
    AsyncProvider<QList<ShortClip>>([](Ref) -> QCoro::Task<QList<ShortClip>> { co_return QList<ShortClip>{}; }).named("trendingShortsProvider");
}
