/*
 * Looks up channel logos by name in an in-memory store, asks the directory for unknown ones in
 * batches and keeps the found ones in a JSON file. A single request queues its key and a timer
 * sends the queue, one batch at a time, while priming sends a whole channel list in chunks at
 * once. Both paths end in logoStateAsk, which stores the answers, raises the revision that views
 * redraw on and schedules a save. The shared store has no lock; only the file read runs on a
 * worker, and it does not touch the store.
 */
#include "state/channel_logo_state.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/reactive/provider_container.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(zvChannelLogos, "zv.state.logos")

namespace zv {

namespace {

using logo_json = nlohmann::ordered_json;

// All shared state of the logo cache. A key that is resolved, in flight or pending is not queued
// again by a single request.
struct LogoStore
{
    LogoStore(Clock &clock, QString file) : flushTimer(clock), saveTimer(clock), cacheFile(std::move(file)) {}

    // Answers in the order they were stored; none: asked and answered with no logo.
    QHash<QString, std::optional<ChannelLogo>> resolved;
    // The hash has no order of its own; this list supplies the order in which logos are saved.
    QStringList resolvedOrder;
    QSet<QString> inFlight;
    // Keys waiting for the next batch, in the order they were asked, with the name as written.
    QList<std::pair<QString, QString>> pending;
    // Mirrors the keys of `pending` so a lookup need not scan the list; both must change together.
    QSet<QString> pendingKeys;

    ClockTimer flushTimer;
    // A batch is out: the next one starts only once it has been answered.
    bool flushing = false;
    ClockTimer saveTimer;
    bool dirty = false;
    // Empty until resolved; stays empty when there is no application-support folder.
    QString cacheFile;
    bool cacheFileResolved = false;
    bool loaded = false;
    // Goes up with each visible change; primeChannelLogos compares it before and after its calls.
    int revision = 0;

    void resolve(const QString &key, std::optional<ChannelLogo> logo)
    {
        // A key stored again keeps its first place in the order, so the list holds no duplicates.
        if (!resolved.contains(key))
            resolvedOrder.append(key);
        resolved.insert(key, std::move(logo));
    }
};

std::shared_ptr<LogoStore> &logoStoreSlot()
{
    static std::shared_ptr<LogoStore> store;
    return store;
}

// Coroutines hold the state weakly and look again after every wait: a test may have started
// over in between.
std::shared_ptr<LogoStore> logoStore()
{
    std::shared_ptr<LogoStore> &store = logoStoreSlot();
    if (!store)
        store = std::make_shared<LogoStore>(systemClock(), QString());
    return store;
}

void logoStateRaiseRevision(LogoStore &store)
{
    // Raised before the signal, so a slot that reads the revision sees the new value.
    ++store.revision;
    Q_EMIT ChannelLogoState::instance()->channelLogoRevisionChanged();
}

QString logoStateFile(LogoStore &store)
{
    if (!store.cacheFileResolved) {
        // Set even when no folder is found, so the lookup is made once per store.
        store.cacheFileResolved = true;
        if (store.cacheFile.isEmpty()) {
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            if (!folder.isEmpty())
                store.cacheFile = folder + QStringLiteral("/channel_logos.json");
        }
    }
    return store.cacheFile;
}

void logoStateSave(LogoStore &store)
{
    if (!store.dirty)
        return;
    store.dirty = false;
    const QString path = logoStateFile(store);
    if (path.isEmpty())
        return;

    // Written by hand: keys keep their order, and a full cache does not cost an ordered map's
    // quadratic inserts on the UI thread.
    const auto quoted = [](const QString &text) {
        // The replace handler keeps dump from throwing on text that is not valid UTF-8.
        return logo_json(text.toStdString()).dump(-1, ' ', false, logo_json::error_handler_t::replace);
    };
    std::string text = "{";
    int kept = 0;
    for (const QString &key : std::as_const(store.resolvedOrder)) {
        const auto logo = store.resolved.constFind(key);
        // Keys answered with no logo are not written, so they are asked again after a restart.
        if (logo == store.resolved.cend() || !logo->has_value())
            continue;
        if (kept > 0)
            text += ',';
        // Key "news one" with address "x" and a true flag becomes "news one":{"u":"x","d":1}.
        text += quoted(key) + ":{\"u\":" + quoted((*logo)->u) + ((*logo)->d ? ",\"d\":1}" : ",\"d\":0}");
        // The walk goes from the oldest entry, so a cache above the limit saves the logos stored
        // first.
        if (++kept >= ChannelLogoState::kMaxSavedLogos)
            break;
    }
    text += '}';

    // A failed write is lost; the next save writes the whole object again.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous file as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
        || !file.commit()) {
        qCInfo(zvChannelLogos) << "cannot write" << path << file.errorString();
    }
}

void logoStateSaveLater(const std::shared_ptr<LogoStore> &store)
{
    store->dirty = true;
    // The timer is a member of the store, so a strong pointer in its callback would make a cycle
    // and keep the store alive.
    store->saveTimer.start(ChannelLogoState::kSaveDelay, [weak = std::weak_ptr<LogoStore>(store)] {
        if (const auto current = weak.lock())
            logoStateSave(*current);
    });
}

// One call to the directory. A failed call leaves its keys unasked, so the next request for
// them asks again; an answer stores every key, those it has no logo for as answered with none.
QCoro::Task<void> logoStateAsk(std::weak_ptr<LogoStore> weak, QList<ChannelLogoQuery> batch)
{
    if (batch.isEmpty())
        co_return;
    if (const auto store = weak.lock()) {
        // Chunks from primeChannelLogos are already marked; inserting them in the set again
        // changes nothing.
        for (const ChannelLogoQuery &channel : std::as_const(batch))
            store->inFlight.insert(channel.key);
    }

    // Lives in the coroutine frame, so it outlasts the call being awaited.
    ZelvonetApi api;
    auto asking = api.channelLogos(batch);
    const std::optional<ChannelLogoMap> answer = co_await std::move(asking);

    const auto store = weak.lock();
    if (!store)
        co_return;
    if (answer) {
        bool found = false;
        for (const ChannelLogoQuery &channel : std::as_const(batch)) {
            const auto it = answer->constFind(channel.key);
            if (it == answer->cend()) {
                store->resolve(channel.key, std::nullopt);
            } else {
                store->resolve(channel.key, *it);
                found = true;
            }
        }
        // A batch without any logo changes nothing on screen or in the file, so it causes neither
        // a redraw nor a save.
        if (found) {
            logoStateRaiseRevision(*store);
            logoStateSaveLater(store);
        }
    }
    // Runs after a failed call too; otherwise its keys would stay in flight and requestChannelLogo
    // would keep skipping them.
    for (const ChannelLogoQuery &channel : std::as_const(batch))
        store->inFlight.remove(channel.key);
}

// Declared ahead because the flush starts the timer and the timer's callback starts the flush.
void logoStateStartFlushTimer(const std::shared_ptr<LogoStore> &store);

QCoro::Task<void> logoStateFlush(std::weak_ptr<LogoStore> weak)
{
    QList<ChannelLogoQuery> batch;
    if (const auto store = weak.lock()) {
        store->flushTimer.cancel();
        const qsizetype taken = std::min<qsizetype>(store->pending.size(), ChannelLogoState::kBatchSize);
        for (qsizetype i = 0; i < taken; ++i) {
            const auto &[key, name] = store->pending.at(i);
            // Single requests know only the name, so they carry no guide id; primed channels pass
            // theirs.
            batch.append(ChannelLogoQuery{std::nullopt, key, name});
            store->pendingKeys.remove(key);
        }
        store->pending.remove(0, taken);
        // Stays false for an empty batch, since the early return below would never clear it and
        // later requests would start no timer.
        store->flushing = !batch.isEmpty();
    }
    if (batch.isEmpty())
        co_return;

    auto asking = logoStateAsk(weak, std::move(batch));
    co_await std::move(asking);

    const auto store = weak.lock();
    if (!store)
        co_return;
    store->flushing = false;
    // Requests made while the batch was out started no timer, so what they queued is scheduled
    // here.
    if (!store->pending.isEmpty() && !store->flushTimer.isActive())
        logoStateStartFlushTimer(store);
}

void logoStateStartFlushTimer(const std::shared_ptr<LogoStore> &store)
{
    store->flushTimer.start(ChannelLogoState::kBatchDelay, [weak = std::weak_ptr<LogoStore>(store)] {
        // A QCoro task starts at once and runs on after its handle is dropped, so nothing has to
        // keep it.
        auto flushing = logoStateFlush(weak);
        Q_UNUSED(flushing);
    });
}

using LogoFileEntries = QList<std::pair<QString, ChannelLogo>>;

// Runs on a worker. Members that are not {"u": non-empty text, …} are skipped; a file that is
// not a JSON object gives nothing.
LogoFileEntries logoStateReadFile(const QString &path)
{
    LogoFileEntries entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QByteArray bytes = file.readAll();
    const logo_json root = logo_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    // Text that does not parse gives a discarded value, which is not an object either.
    if (!root.is_object())
        return entries;
    for (const auto &[key, value] : root.items()) {
        if (!value.is_object())
            continue;
        const auto address = value.find("u");
        if (address == value.end() || !address->is_string() || address->get_ref<const std::string &>().empty())
            continue;
        const auto plate = value.find("d");
        // Any number equal to 1 counts, so 1 and 1.0 are true, while a JSON true or a missing
        // member is false.
        const bool lightPlate = plate != value.end() && plate->is_number() && plate->get<double>() == 1.0;
        entries.append({QString::fromStdString(key),
                        ChannelLogo{QString::fromStdString(address->get<std::string>()), lightPlate}});
    }
    return entries;
}

} // namespace

// primeChannelLogos raises this through the caller's container; it is a separate count from the
// store's revision.
const SettableProvider<int> channelLogoRevisionProvider = SettableProvider<int>(0).named("channelLogoRevisionProvider");

QString channelLogoKey(const QString &name)
{
    // Both " News One " and "news one" give "news one", so they share one answer.
    return name.trimmed().toLower();
}

std::optional<ChannelLogo> canonicalLogoFor(const QString &name)
{
    const QString key = channelLogoKey(name);
    if (key.isEmpty())
        return std::nullopt;
    // None means either not answered yet or answered with no logo; callers cannot tell these apart
    // here.
    return logoStore()->resolved.value(key);
}

void requestChannelLogo(const QString &name)
{
    const QString key = channelLogoKey(name);
    if (key.isEmpty())
        return;
    const auto store = logoStore();
    // `resolved` also holds the keys answered with no logo, so those are not asked again while
    // this store lasts.
    if (store->resolved.contains(key) || store->inFlight.contains(key) || store->pendingKeys.contains(key))
        return;
    store->pending.append({key, name});
    store->pendingKeys.insert(key);
    // While a batch is out, the flush that sent it starts the next timer once it is answered.
    if (!store->flushTimer.isActive() && !store->flushing)
        logoStateStartFlushTimer(store);
}

// Asks for all unknown logos of a channel list without the batch delay, and afterwards tells the
// caller's container if anything changed.
QCoro::Task<void> primeChannelLogos(QObject *element, ProviderContainer &ref, QList<LogoChannel> channels)
{
    // Taken before the first wait, because the element or its container may be gone when the calls
    // return.
    const CallerAlive caller(element, ref);
    const std::weak_ptr<LogoStore> weak = logoStore();
    QList<ChannelLogoQuery> batch;
    int revisionBefore = 0;
    {
        const auto store = weak.lock();
        QHash<QString, qsizetype> position;
        for (const LogoChannel &channel : std::as_const(channels)) {
            const QString key = channelLogoKey(channel.name);
            if (key.isEmpty() || store->resolved.contains(key) || store->inFlight.contains(key))
                continue;
            ChannelLogoQuery query{channel.epgId, key, channel.name};
            // A repeated name keeps its place in the batch but takes the later channel's data:
            // "News One" followed by "news one " gives one query, with the second one's guide id.
            if (const auto it = position.constFind(key); it != position.cend()) {
                batch[*it] = std::move(query);
            } else {
                position.insert(key, batch.size());
                batch.append(std::move(query));
            }
        }
        if (batch.isEmpty())
            co_return;
        revisionBefore = store->revision;
        // The later chunks count as asked already, so single requests leave them alone.
        for (const ChannelLogoQuery &query : std::as_const(batch))
            store->inFlight.insert(query.key);
    }

    // Chunks go out one after another, and mid() stops at the end of the list, so the last one may
    // be shorter. A failed chunk does not stop those after it.
    for (qsizetype from = 0; from < batch.size(); from += ZelvonetApi::kMaxLogoChannels) {
        auto asking = logoStateAsk(weak, batch.mid(from, ZelvonetApi::kMaxLogoChannels));
        co_await std::move(asking);
        // The store was replaced during the wait, so the remaining chunks have nowhere to put
        // their answers.
        if (weak.expired())
            co_return;
    }

    const auto store = weak.lock();
    ProviderContainer *container = caller.container();
    // Raises the provider once for the whole list rather than once per chunk.
    if (store && container && store->revision != revisionBefore)
        container->update(channelLogoRevisionProvider, [](int revision) { return revision + 1; });
}

// `flushing` is left alone: a batch still out clears it when its call returns.
void clearChannelLogoCache()
{
    const auto store = logoStore();
    store->resolved.clear();
    store->resolvedOrder.clear();
    store->inFlight.clear();
    store->pending.clear();
    store->pendingKeys.clear();
    store->flushTimer.cancel();
    // The save finds no entries and writes an empty object over the old file, unless new logos
    // arrive before the timer fires.
    logoStateSaveLater(store);
    logoStateRaiseRevision(*store);
}

QCoro::Task<void> loadChannelLogoCache()
{
    const std::weak_ptr<LogoStore> weak = logoStore();
    QString path;
    if (const auto store = weak.lock()) {
        if (store->loaded)
            co_return;
        // Set before the read is awaited, so a second call in the meantime returns instead of
        // reading the file again.
        store->loaded = true;
        path = logoStateFile(*store);
    }
    if (path.isEmpty() || !QFileInfo::exists(path))
        co_return;

    // The worker gets its own copy of the path and hands back plain entries, which are stored
    // after the wait.
    QFuture<LogoFileEntries> reading = QtConcurrent::run([path] { return logoStateReadFile(path); });
    const LogoFileEntries entries = co_await std::move(reading);

    const auto store = weak.lock();
    if (!store || entries.isEmpty())
        co_return;
    for (const auto &[key, logo] : entries)
        store->resolve(key, logo);
    // Views that drew before the file was read show these logos now.
    logoStateRaiseRevision(*store);
}

int channelLogoRevision()
{
    return logoStore()->revision;
}

ChannelLogoState *ChannelLogoState::instance()
{
    static ChannelLogoState notifier(nullptr);
    return &notifier;
}

ChannelLogoState *ChannelLogoState::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    // The QML engine owns the object it gets from here, so each engine receives its own view,
    // which relays the signal of the shared instance.
    auto *view = new ChannelLogoState(qmlEngine);
    connect(instance(), &ChannelLogoState::channelLogoRevisionChanged, view, &ChannelLogoState::channelLogoRevisionChanged);
    return view;
}

QVariant ChannelLogoState::canonicalLogoFor(const QString &name) const
{
    const std::optional<ChannelLogo> logo = zv::canonicalLogoFor(name);
    // The invalid variant reaches QML as undefined, which scripts can test for.
    if (!logo)
        return {};
    return QVariantMap{{QStringLiteral("u"), logo->u}, {QStringLiteral("d"), logo->d}};
}

void resetChannelLogoStateForTests(Clock &clock, const QString &cacheFile)
{
    // Dropping the old store expires the weak pointers held by suspended coroutines, so they stop
    // without touching the new one.
    logoStoreSlot() = std::make_shared<LogoStore>(clock, cacheFile);
}

} // namespace zv
