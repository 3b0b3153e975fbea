// A panel's answer body, read as each action reads it, and the stored forms written from the
// models that come out (each must read back, or the cached catalogue is lost). The three large
// lists are read by the streaming decoder and, beside it, through a QJsonDocument tree and the
// QJsonObject readers: both must give the same models, or fail alike.
#include "fuzz_support.h"

#include "core/http/utf8_check.h"
#include "data/models/category.h"
#include "data/models/epg_entry.h"
#include "data/models/parse_helpers.h"
#include "data/models/xtream_account.h"
#include "data/sources/streaming_list_reader.h"
#include "data/sources/xtream_answer_decoder.h"
#include "data/sources/xtream_errors.h"

#include <QJsonArray>

#include <functional>
#include <optional>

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

// The stored forms of a list, one per model, or the failure's message.
struct Reading
{
    std::optional<QString> failure;
    QList<QByteArray> forms;
};

template<typename Read>
Reading readingOf(Read &&read)
{
    Reading reading;
    try {
        reading.forms = read();
    } catch (const zv::XtreamException &e) {
        reading.failure = e.message();
    }
    return reading;
}

// The list as the decoder read it before it streamed: the bounds, then Qt's document reader
// (a bare value as the one element of a list), then the QJsonObject readers. Only UTF-8 bodies
// without a byte order mark are compared, so that the charset step stays out of the picture.
template<typename Build>
Reading treeReading(const QByteArray &utf8, const char *failure, Build &&build, QJsonParseError &error)
{
    return readingOf([&] {
        QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
        QJsonValue value;
        if (error.error == QJsonParseError::NoError) {
            value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        } else {
            const QByteArray trimmed = utf8.trimmed();
            QJsonParseError again{};
            const QJsonDocument wrapped = (trimmed.startsWith('{') || trimmed.startsWith('['))
                ? QJsonDocument()
                : QJsonDocument::fromJson('[' + trimmed + ']', &again);
            if (again.error != QJsonParseError::NoError)
                error = again;
            if (wrapped.isNull() || again.error != QJsonParseError::NoError || wrapped.array().size() != 1)
                throw zv::XtreamException(zv::XtreamErrorKind::parse, QString::fromUtf8(failure));
            value = wrapped.array().at(0);
        }
        QList<QByteArray> forms;
        for (const auto &model : zv::parseList(value, build))
            forms.append(model);
        return forms;
    });
}

// Same models, or the same failure. The one deliberate difference: a number past the range of a
// double fails Qt's reader ("illegal number") but not the streaming one.
template<typename Stream, typename Build>
void compareReaders(const QByteArray &body, const char *failure, Stream &&stream, Build &&build)
{
    const Reading streamed = readingOf(stream);
    if (streamed.failure == QStringLiteral("Too many entries"))
        return; // the bounds are the decoder's own, checked by the tests
    if (!zv::isStrictUtf8(body) || body.startsWith("\xEF\xBB\xBF") || zv::XtreamAnswerDecoder::isBlank(body))
        return;
    QJsonParseError error{};
    const Reading tree = treeReading(body, failure, build, error);
    if (tree.failure && !streamed.failure) {
        // Only a number out of range may make the difference.
        const QByteArray text = body.trimmed().startsWith('{') || body.trimmed().startsWith('[')
            ? body
            : '[' + body.trimmed() + ']';
        const auto seen = zv::StreamingListReader::read(text, {}, {1 << 30, 1 << 30}, [](const zv::FieldRow &) {});
        const bool wide = error.error == QJsonParseError::IllegalNumber && seen.wideNumbers > 0;
        if (!wide)
            std::fprintf(stderr, "tree failed (%s at %d), stream read %lld\n", qPrintable(error.errorString()),
                         int(error.offset), static_cast<long long>(streamed.forms.size()));
        zv::fuzz::require(wide, "the streaming reader reads what Qt refuses");
        return;
    }
    if (streamed.failure != tree.failure) {
        std::fprintf(stderr, "stream: %s, tree: %s (%s at %d)\n", qPrintable(streamed.failure.value_or("read")),
                     qPrintable(tree.failure.value_or("read")), qPrintable(error.errorString()), int(error.offset));
    }
    zv::fuzz::require(streamed.failure == tree.failure, "both readers fail alike");
    if (streamed.forms != tree.forms) {
        for (qsizetype i = 0; i < std::min(streamed.forms.size(), tree.forms.size()); ++i) {
            if (streamed.forms[i] != tree.forms[i])
                std::fprintf(stderr, "model %lld\nstream: %s\ntree:   %s\n", static_cast<long long>(i),
                             streamed.forms[i].constData(), tree.forms[i].constData());
        }
    }
    zv::fuzz::require(streamed.forms == tree.forms, "both readers build the same models");
}

// The list checked first and read item by item later (the search index's whole lists): the
// same models as the list's decode, or the same failure, whatever the charset.
template<typename Model, typename Decode, typename Check, typename ReadChecked, typename Form>
void compareCheckedRead(const QByteArray &body, Decode &&decode, Check &&check, ReadChecked &&readChecked, Form &&form)
{
    const Reading direct = readingOf([&] {
        QList<QByteArray> forms;
        for (const Model &m : decode(body, "application/json"))
            forms.append(form(m));
        return forms;
    });
    const Reading checked = readingOf([&] {
        const zv::XtreamAnswerDecoder::CheckedList list = check(body, "application/json");
        QList<QByteArray> forms;
        readChecked(list, [&](const Model &m) { forms.append(form(m)); });
        zv::fuzz::require(forms.size() == list.objects, "a checked list reads as many models as it counted");
        return forms;
    });
    zv::fuzz::require(direct.failure == checked.failure, "the check fails as the decode does");
    zv::fuzz::require(direct.forms == checked.forms, "a checked list reads the decode's models");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zv;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray contentType = "application/json";

    compareReaders(
        body, "Invalid live list payload",
        [&] {
            QList<QByteArray> forms;
            for (const LiveChannel &c : XtreamAnswerDecoder::liveStreams(body, contentType)) {
                fuzz::requireJson(c.toCacheJson(), "live channel stored form");
                LiveChannel::fromJson(QJsonDocument::fromJson(c.toCacheJson()).object());
                forms.append(c.toCacheJson());
            }
            return forms;
        },
        [](const QJsonObject &o) { return LiveChannel::fromJson(o).toCacheJson(); });
    compareReaders(
        body, "Invalid VOD list payload",
        [&] {
            QList<QByteArray> forms;
            for (const Movie &m : XtreamAnswerDecoder::vodStreams(body, contentType)) {
                fuzz::requireJson(m.toStreamCacheJson(), "film stored form");
                forms.append(m.toStreamCacheJson());
            }
            return forms;
        },
        [](const QJsonObject &o) { return Movie::fromStream(o).toStreamCacheJson(); });
    compareReaders(
        body, "Invalid series list payload",
        [&] {
            QList<QByteArray> forms;
            for (const Series &s : XtreamAnswerDecoder::series(body, contentType)) {
                fuzz::requireJson(s.toSummaryCacheJson(), "series stored form");
                forms.append(s.toSummaryCacheJson());
            }
            return forms;
        },
        [](const QJsonObject &o) { return Series::fromJson(o).toSummaryCacheJson(); });
    compareCheckedRead<LiveChannel>(body, &XtreamAnswerDecoder::liveStreams, &XtreamAnswerDecoder::checkLiveStreams,
                                    &XtreamAnswerDecoder::readLiveStreams, [](const LiveChannel &c) { return c.toCacheJson(); });
    compareCheckedRead<Movie>(body, &XtreamAnswerDecoder::vodStreams, &XtreamAnswerDecoder::checkVodStreams,
                              &XtreamAnswerDecoder::readVodStreams, [](const Movie &m) { return m.toStreamCacheJson(); });
    compareCheckedRead<Series>(body, &XtreamAnswerDecoder::series, &XtreamAnswerDecoder::checkSeries,
                               &XtreamAnswerDecoder::readSeries, [](const Series &s) { return s.toSummaryCacheJson(); });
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
