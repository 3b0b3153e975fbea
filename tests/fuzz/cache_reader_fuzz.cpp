// The stored catalogue and guide copies read back from the cache table: lists of the models'
// stored forms and the details objects, as older versions wrote them or as damaged on disk.
#include "fuzz_support.h"

#include "data/models/category.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QJsonArray>

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zv;
    const QString payload = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    if (doc.isObject()) {
        const QJsonObject object = doc.object();
        const Movie film = Movie::fromInfo(object);
        fuzz::requireJson(film.toInfoCacheJson(), "film details stored again");
        const Series show = Series::fromInfo(object, QStringLiteral("7"));
        fuzz::requireJson(show.toInfoCacheJson(), "series details stored again");
        fuzz::requireJson(EpgProgramme::fromCacheJson(object).toCacheJson(), "programme stored again");
        return 0;
    }
    for (const QJsonValue &element : doc.array()) {
        const QJsonObject o = element.toObject();
        (void)Category::fromJson(o);
        fuzz::requireJson(LiveChannel::fromJson(o).toCacheJson(), "live channel stored again");
        fuzz::requireJson(Movie::fromStream(o).toStreamCacheJson(), "film stored again");
        fuzz::requireJson(Series::fromJson(o).toSummaryCacheJson(), "series stored again");
    }
    return 0;
}
