// A panel's answer body, read as each action reads it, and the stored forms written from the
// models that come out (each must read back, or the cached catalogue is lost).
#include "fuzz_support.h"

#include "data/models/category.h"
#include "data/models/epg_entry.h"
#include "data/models/parse_helpers.h"
#include "data/models/xtream_account.h"
#include "data/sources/xtream_answer_decoder.h"
#include "data/sources/xtream_errors.h"

ZV_FUZZ_INIT()

namespace {

template<typename F>
void readingMayFail(F &&read)
{
    try {
        read();
    } catch (const zv::XtreamException &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zv;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray contentType = "application/json";

    readingMayFail([&] {
        for (const LiveChannel &c : XtreamAnswerDecoder::liveStreams(body, contentType)) {
            fuzz::requireJson(c.toCacheJson(), "live channel stored form");
            LiveChannel::fromJson(QJsonDocument::fromJson(c.toCacheJson()).object());
        }
    });
    readingMayFail([&] {
        for (const Movie &m : XtreamAnswerDecoder::vodStreams(body, contentType))
            fuzz::requireJson(m.toStreamCacheJson(), "film stored form");
    });
    readingMayFail([&] {
        for (const Series &s : XtreamAnswerDecoder::series(body, contentType))
            fuzz::requireJson(s.toSummaryCacheJson(), "series stored form");
    });
    readingMayFail([&] {
        const QJsonValue value = XtreamAnswerDecoder::json(body, contentType);
        const QList<Category> categories = parseList(value, [](const QJsonObject &o) { return Category::fromJson(o); });
        (void)categories;
        const QJsonObject object = value.toObject();
        parseList(object.value("epg_listings"_key), [](const QJsonObject &o) {
            const EpgProgramme p = EpgProgramme::fromShortEpgJson(o);
            fuzz::requireJson(p.toCacheJson(), "programme stored form");
            return p;
        });
        const XtreamAccount account(object.value("user_info"_key).toObject());
        (void)account.maxConnections();
        (void)account.expiryEpoch();
        const Movie film = Movie::fromInfo(object);
        fuzz::requireJson(film.toInfoCacheJson(), "film details stored form");
        const Series show = Series::fromInfo(object, QStringLiteral("1"));
        const QByteArray showForm = show.toInfoCacheJson();
        fuzz::requireJson(showForm, "series details stored form");
        Series::fromInfo(QJsonDocument::fromJson(showForm).object(), QStringLiteral("1"));
    });
    return 0;
}
