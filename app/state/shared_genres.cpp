/*
 * Keeps a persistent map from genre id to genre text and fills its gaps through batched lookups.
 * Both genreOf and ensure call load first, so the stored map is in memory before it is searched or
 * extended. Names learned by ensure go into m_names and are written back in one save at the end of
 * a run, while ids the service left unnamed go into m_misses, which is not stored.
 */
#include "state/shared_genres.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "state/active_content.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <nlohmann/json.hpp>

namespace zv {

namespace {

// The ok flag is what tells a failed parse from a real id 0, since toLongLong returns 0 for both.
std::optional<qint64> genreIdOfKey(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// {"method": "lookup", "ids": [...]}, in this order.
QByteArray genreLookupBody(const QList<qint64> &ids)
{
    // ordered_json writes keys as they were inserted; the plain json type sorts them and would put
    // ids before method.
    nlohmann::ordered_json body;
    body["method"] = "lookup";
    // Set as an array up front, so an empty list would be sent as [] and not as null.
    body["ids"] = nlohmann::ordered_json::array();
    for (const qint64 id : ids)
        body["ids"].push_back(id);
    return QByteArray::fromStdString(body.dump());
}

} // namespace

QStringList genreWords(const QString &genre)
{
    QStringList words;
    qsizetype from = 0;
    // Runs one step past the last character so that the end of the text closes the final word.
    // "Drama/Action, drama" gives drama and action; the second drama is already in the list.
    for (qsizetype i = 0; i <= genre.size(); ++i) {
        if (i < genre.size() && genre.at(i) != u',' && genre.at(i) != u'/' && genre.at(i) != u'|')
            continue;
        const QString word = genre.mid(from, i - from).trimmed().toLower();
        if (!word.isEmpty() && !words.contains(word))
            words.append(word);
        from = i + 1;
    }
    return words;
}

// The preferences are borrowed and must outlive this object. The client gets the same clock, so a
// replaced clock also reaches its waits.
SharedGenres::SharedGenres(PreferencesStore &prefs, Clock &clock)
    : m_prefs(prefs)
    , m_http(HttpClientOptions{}, clock)
{
}

void SharedGenres::load()
{
    if (m_loaded)
        return;
    // Set before parsing, so a missing or unreadable text counts as loaded and is not read again.
    m_loaded = true;
    const std::optional<QString> stored = m_prefs.getString(key);
    if (!stored || stored->isEmpty())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const auto id = genreIdOfKey(it.key());
        const QString genre = it.value().toString();
        if (id && it.value().isString() && !genre.isEmpty())
            m_names.insert(*id, genre);
    }
}

// Rewrites the whole map, so load must have run before it or the names stored earlier would be
// lost.
void SharedGenres::save()
{
    QJsonObject object;
    for (auto it = m_names.constBegin(); it != m_names.constEnd(); ++it)
        object.insert(QString::number(it.key()), it.value());
    m_prefs.setString(key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

std::optional<QString> SharedGenres::genreOf(qint64 id)
{
    load();
    const auto found = m_names.constFind(id);
    return found == m_names.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<void> SharedGenres::ensure(QList<qint64> ids)
{
    load();
    QList<qint64> wanted;
    for (const qint64 id : ids)
        if (id >= 1 && !m_names.contains(id) && !m_misses.contains(id))
            wanted.append(id);
    if (wanted.isEmpty())
        co_return;

    // Taken before the first wait: the object can be destroyed while a request is out, and no
    // member may be touched after that.
    const auto alive = m_life.check();
    bool added = false;
    // 450 wanted ids go out as 200, 200 and 50, one request after another.
    for (qsizetype first = 0; first < wanted.size(); first += kBatch) {
        const QList<qint64> batch = wanted.mid(first, kBatch);
        HttpRequest request;
        request.url = makerServiceUrl(QStringLiteral("/api/genres.php"));
        request.method = HttpMethod::Post;
        request.headers.set("Content-Type", "application/json");
        request.body = genreLookupBody(batch);
        request.timeout = kTimeout;
        std::optional<HttpResponse> response;
        try {
            auto sending = m_http.send(std::move(request));
            response = co_await std::move(sending);
        } catch (...) {
        }
        if (!alive)
            co_return;
        // A time-out or a dead network ends the run; what earlier batches added is saved by a
        // later run.
        if (!response)
            co_return;
        // These ids become neither names nor misses, so a later call can ask for them again.
        if (response->status != 200)
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(response->body);
        if (!document.isObject())
            co_return;
        // An empty PHP array comes as [], so anything but an object names nothing.
        const QJsonObject genres = document.object().value(QStringLiteral("genres")).toObject();
        for (auto it = genres.constBegin(); it != genres.constEnd(); ++it) {
            const auto id = genreIdOfKey(it.key());
            const QString genre = it.value().toString();
            if (!id || !it.value().isString() || genre.isEmpty())
                continue;
            m_names.insert(*id, genre);
            added = true;
        }
        // Reached only after a readable answer, so a failed request never marks an id as a miss.
        for (const qint64 id : batch)
            if (!m_names.contains(id))
                m_misses.insert(id);
    }
    if (added)
        save();
}

const Provider<Clock *> sharedGenresClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("sharedGenresClockProvider");

const AsyncProvider<std::shared_ptr<SharedGenres>> sharedGenresProvider =
    AsyncProvider<std::shared_ptr<SharedGenres>>([](Ref ref) -> QCoro::Task<std::shared_ptr<SharedGenres>> {
        // Read and not watched, in keeping with one instance whose names and misses last for the
        // run.
        co_return std::make_shared<SharedGenres>(*ref.read(preferencesStoreProvider), *ref.read(sharedGenresClockProvider));
    }).named("sharedGenresProvider");

} // namespace zv
