/*
 * Collects external subtitle addresses from loosely shaped JSON and writes them as cache JSON.
 * parseDetailList picks which of two objects supplies the value and hands it to parseList.
 * writeList puts out an array of objects whose "url" and "lang" keys parseList reads again.
 */
#include "data/models/subtitle_source.h"

#include "data/models/model_support.h"
#include "data/models/parse_helpers.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zv {

QList<SubtitleSource> SubtitleSource::parseList(const QJsonValue &value)
{
    QList<SubtitleSource> out;
    if (!value.isArray())
        return out;
    const QJsonArray array = value.toArray();
    for (const auto &element : array) {
        if (element.isString()) {
            // Trimmed before the prefix test, so leading blanks don't get an address skipped.
            QString url = element.toString().trimmed();
            if (url.startsWith(u"http"))
                out.append({std::move(url), std::nullopt});
        } else if (element.isObject()) {
            const QJsonObject object = element.toObject();
            std::optional<QString> url =
                parseFirstString(object, {"url"_key, "link"_key, "file"_key, "subtitle"_key});
            // The test is case-sensitive and looks at four letters, so https addresses pass as
            // well.
            if (!url || !url->startsWith(u"http"))
                continue;
            out.append({std::move(*url),
                        parseFirstString(object, {"language"_key, "lang"_key, "name"_key})});
        }
    }
    return out;
}

QList<SubtitleSource> SubtitleSource::parseDetailList(const QJsonObject &info,
                                                      const QJsonObject &outer)
{
    const QJsonValue own = info.value("subtitles"_key);
    // An empty array in info counts as a value, and the outer list is then not consulted.
    return parseList(own.isUndefined() || own.isNull() ? outer.value("subtitles"_key) : own);
}

void SubtitleSource::writeJson(CacheJsonWriter &writer) const
{
    writer.beginObject().field("url", url).optionalField("lang", lang).endObject();
}

QByteArray SubtitleSource::toJson() const
{
    return cacheJsonOf(*this, &SubtitleSource::writeJson);
}

void SubtitleSource::writeList(CacheJsonWriter &writer, const QList<SubtitleSource> &list)
{
    writer.beginArray();
    for (const SubtitleSource &subtitle : list)
        subtitle.writeJson(writer);
    writer.endArray();
}

} // namespace zv
