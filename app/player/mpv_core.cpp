/*
 * Wraps one libmpv handle so that the rest of the player can use it from Qt's event loop. Requests
 * go out asynchronously under an id, and a coroutine waits on a shared Pending. libmpv's wakeup
 * queues drain, which reads events and either completes the matching Pending or emits a signal.
 * Closing clears the wakeup callback and the handle, fails what is still waiting and lets go of
 * the hold; the last holder starts a thread that destroys the core. The live count and the
 * teardown table are shared by all cores.
 */
#include "player/mpv_core.h"

#include "core/async/clock.h"
#include "core/async/kept_at_exit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <clocale>
#include <cstring>
#include <coroutine>
#include <deque>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcMpvCore, "zv.player.mpv")

namespace zv {

MpvError::MpvError(int code) : std::runtime_error(mpv_error_string(code)), m_code(code) {}

namespace {

// Raised once a core is initialised and lowered by its teardown thread, hence atomic.
std::atomic<int> s_liveCores{0};

// Threads that are tearing a core down; each is joined on the UI thread once it is done.
struct Teardowns
{
    std::mutex mutex;
    std::unordered_map<quint64, std::thread> threads;
    quint64 next = 1;

    // A process that ends with a core still going down waits for it: a joinable thread
    // destroyed here would abort the exit.
    ~Teardowns()
    {
        std::unordered_map<quint64, std::thread> left;
        {
            // Moved out under the lock and joined after it is released, so the mutex is not held
            // during a long wait.
            std::lock_guard lock(mutex);
            left.swap(threads);
        }
        for (auto &entry : left)
            if (entry.second.joinable())
                entry.second.join();
    }
};

Teardowns &teardowns()
{
    static Teardowns t;
    return t;
}

// An entry stays until its thread is joined on the UI thread, so this can be above zero when
// liveCores() is already 0.
int teardownsRunning()
{
    auto &t = teardowns();
    std::lock_guard lock(t.mutex);
    return static_cast<int>(t.threads.size());
}

// Called by whichever holder lets go last, on its own thread. mpv_terminate_destroy blocks
// until libmpv's threads are gone, so it gets a thread of its own.
void tearDown(mpv_handle *handle, ReadyLatch done)
{
    auto &t = teardowns();
    // Held until the thread is in the table. Otherwise a fast teardown could have its queued step
    // look for an id that is not there yet.
    std::lock_guard lock(t.mutex);
    const quint64 id = t.next++;
    t.threads.emplace(id, std::thread([handle, id, done]() {
        mpv_terminate_destroy(handle);
        --s_liveCores;
        // Without an application object there is no loop to join on: the latch stays closed and
        // the thread waits in the table for ~Teardowns.
        if (auto *app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, [id, done]() mutable {
                auto &all = teardowns();
                std::thread finished;
                {
                    std::lock_guard lock(all.mutex);
                    auto it = all.threads.find(id);
                    // The entry is gone if ~Teardowns has already taken it; then there is nothing
                    // to join here.
                    if (it != all.threads.end()) {
                        finished = std::move(it->second);
                        all.threads.erase(it);
                    }
                }
                if (finished.joinable())
                    finished.join();
                // Opened after the join, so whoever sees the latch open knows that the core and
                // its thread are gone.
                done.open();
            }, Qt::QueuedConnection);
        }
    }));
}

// Builds an mpv_node tree from a QVariant and owns its storage for the node's lifetime.
class NodeBuilder
{
public:
    // Built in the body, not in an initialiser: m_root is declared before the deques, which must
    // exist before build() fills them.
    explicit NodeBuilder(const QVariant &value) { m_root = build(value); }
    mpv_node *node() { return &m_root; }

private:
    mpv_node build(const QVariant &v)
    {
        mpv_node n{};
        switch (v.typeId()) {
        case QMetaType::Bool:
            n.format = MPV_FORMAT_FLAG;
            n.u.flag = v.toBool() ? 1 : 0;
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            n.format = MPV_FORMAT_INT64;
            n.u.int64 = v.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            n.format = MPV_FORMAT_DOUBLE;
            n.u.double_ = v.toDouble();
            break;
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            const QVariantList items = v.toList();
            // The reference stays good while nested values add more vectors, because a deque does
            // not move its elements when it grows at the end.
            auto &values = m_values.emplace_back();
            values.reserve(static_cast<std::size_t>(items.size()));
            for (const QVariant &item : items)
                values.push_back(build(item));
            auto &list = m_lists.emplace_back();
            list.num = static_cast<int>(values.size());
            // Taken after the loop, when the vector has stopped growing. A command of two strings
            // becomes one vector with two nodes and one list with num 2.
            list.values = values.data();
            list.keys = nullptr;
            n.format = MPV_FORMAT_NODE_ARRAY;
            n.u.list = &list;
            break;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = v.toMap();
            auto &values = m_values.emplace_back();
            auto &keys = m_keys.emplace_back();
            for (auto it = map.begin(); it != map.end(); ++it) {
                // One key and one value per turn, so that keys[i] belongs to values[i] as libmpv
                // expects.
                keys.push_back(text(it.key().toUtf8()));
                values.push_back(build(it.value()));
            }
            auto &list = m_lists.emplace_back();
            list.num = static_cast<int>(values.size());
            list.values = values.data();
            list.keys = keys.data();
            n.format = MPV_FORMAT_NODE_MAP;
            n.u.list = &list;
            break;
        }
        default:
            // An invalid QVariant becomes an empty node; other types not handled above are sent as
            // their text.
            if (!v.isValid()) {
                n.format = MPV_FORMAT_NONE;
                break;
            }
            n.format = MPV_FORMAT_STRING;
            n.u.string = text(v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
            break;
        }
        return n;
    }

    // Keeps the bytes alive and returns a pointer to them, valid as long as the builder.
    char *text(QByteArray bytes)
    {
        m_strings.push_back(std::move(bytes));
        return m_strings.back().data();
    }

    mpv_node m_root{};
    std::deque<QByteArray> m_strings;
    std::deque<std::vector<mpv_node>> m_values;
    std::deque<std::vector<char *>> m_keys;
    std::deque<mpv_node_list> m_lists;
};

// Copies the whole tree, since the data of an event is valid only until the next mpv_wait_event.
// Formats without a case, MPV_FORMAT_NONE among them, give an invalid QVariant.
QVariant fromNode(const mpv_node &n)
{
    switch (n.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(n.u.string);
    case MPV_FORMAT_FLAG:
        return n.u.flag != 0;
    case MPV_FORMAT_INT64:
        return static_cast<qlonglong>(n.u.int64);
    case MPV_FORMAT_DOUBLE:
        return n.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < n.u.list->num; ++i)
            list.append(fromNode(n.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < n.u.list->num; ++i)
            map.insert(QString::fromUtf8(n.u.list->keys[i]), fromNode(n.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

} // namespace

// One request's answer, shared by m_pending and the waiting coroutine, so it outlives the core if
// need be. `waiter` is null until the coroutine suspends.
struct MpvCore::Pending
{
    bool done = false;
    int error = 0;
    QVariant value;
    std::coroutine_handle<> waiter;
};

std::unique_ptr<MpvCore> MpvCore::create(const Options &options, QString *whyNot)
{
    // libmpv refuses to start under a locale that prints numbers with a decimal comma. Set it
    // only when needed: setlocale frees the old locale, which threads of a core that is being
    // torn down may still be reading.
    static std::once_flag numericLocale;
    std::call_once(numericLocale, [] {
        const char *current = std::setlocale(LC_NUMERIC, nullptr);
        if (!current || std::strcmp(current, "C") != 0)
            std::setlocale(LC_NUMERIC, "C");
    });
    mpv_handle *handle = mpv_create();
    if (!handle) {
        if (whyNot)
            *whyNot = QStringLiteral("mpv_create failed");
        return nullptr;
    }
    // Set before mpv_initialize, as some options take effect only then. A refused option is logged
    // and the core starts without it.
    for (const auto &[name, value] : options) {
        const int rc = mpv_set_option_string(handle, name.constData(), value.constData());
        if (rc < 0)
            qCDebug(lcMpvCore, "option %s refused: %s", name.constData(), mpv_error_string(rc));
    }
    if (const int rc = mpv_initialize(handle); rc < 0) {
        if (whyNot)
            *whyNot = QString::fromUtf8(mpv_error_string(rc));
        // Destroyed directly: no MpvCore holds this handle yet and it has not been counted.
        mpv_terminate_destroy(handle);
        return nullptr;
    }
    ++s_liveCores;
    return std::unique_ptr<MpvCore>(new MpvCore(handle));
}

MpvCore::MpvCore(mpv_handle *handle) : m_handle(handle)
{
    // The deleter takes its own copy of the latch, because the last holder may let go after this
    // object is gone.
    ReadyLatch done = m_tornDown;
    m_hold = MpvCoreHold(handle, [done](mpv_handle *h) { tearDown(h, done); });
    mpv_set_wakeup_callback(m_handle, &MpvCore::onWakeup, this);
}

MpvCore::~MpvCore()
{
    if (!m_handle)
        return;
    // Not shut down by its owner: let go without waiting.
    mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    m_handle = nullptr;
    for (auto &[id, pending] : m_pending) {
        pending->done = true;
        pending->error = MPV_ERROR_UNINITIALIZED;
        // Resumed through the application, not through this object: calls queued to a destroyed
        // receiver are dropped. The coroutines then read the shared Pending and not the core.
        if (auto h = pending->waiter)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    m_pending.clear();
    m_hold.reset();
}

void MpvCore::onWakeup(void *self)
{
    // libmpv's thread: no client API call here, only a queued drain.
    auto *core = static_cast<MpvCore *>(self);
    // Wakeups are merged: three before the next drain queue one call, and that drain reads all
    // waiting events.
    if (!core->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(core, &MpvCore::drain, Qt::QueuedConnection);
}

void MpvCore::drain()
{
    // Cleared before reading. A wakeup during the loop then queues another drain; clearing it
    // afterwards could lose that wakeup and leave events unread.
    m_drainQueued = false;
    // Listeners called from dispatch may delete the core or shut it down, so both are checked
    // before each read, `self` first.
    QPointer<MpvCore> self(this);
    while (self && m_handle) {
        // A timeout of 0 returns at once, with MPV_EVENT_NONE when the queue is empty.
        mpv_event *event = mpv_wait_event(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        dispatch(*event);
    }
}

void MpvCore::dispatch(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY: {
        QVariant value;
        if (event.event_id == MPV_EVENT_COMMAND_REPLY && event.error >= 0)
            value = fromNode(static_cast<mpv_event_command *>(event.data)->result);
        // The reply id is the one newPending gave out; an id that nobody waits for is ignored in
        // complete.
        complete(event.reply_userdata, event.error, std::move(value));
        break;
    }
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        QVariant value;
        if (event.error >= 0) {
            auto *prop = static_cast<mpv_event_property *>(event.data);
            if (prop->format == MPV_FORMAT_NODE)
                value = fromNode(*static_cast<mpv_node *>(prop->data));
        }
        complete(event.reply_userdata, event.error, std::move(value));
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        auto *prop = static_cast<mpv_event_property *>(event.data);
        QVariant value;
        // An observed property that has no value comes with another format and is announced as an
        // invalid QVariant.
        if (prop->format == MPV_FORMAT_NODE)
            value = fromNode(*static_cast<mpv_node *>(prop->data));
        Q_EMIT propertyChanged(event.reply_userdata, value);
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        auto *msg = static_cast<mpv_event_log_message *>(event.data);
        Q_EMIT logMessage(QString::fromUtf8(msg->prefix), QString::fromUtf8(msg->level),
                          QString::fromUtf8(msg->text));
        break;
    }
    case MPV_EVENT_HOOK: {
        // Continued before anyone hears of it: the load must never wait on a listener.
        auto *hook = static_cast<mpv_event_hook *>(event.data);
        const QString name = QString::fromUtf8(hook->name);
        mpv_hook_continue(m_handle, hook->id);
        Q_EMIT hookRan(name);
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        Q_EMIT fileLoaded();
        break;
    case MPV_EVENT_END_FILE: {
        auto *end = static_cast<mpv_event_end_file *>(event.data);
        Q_EMIT fileEnded(end->reason, end->error);
        break;
    }
    default:
        break;
    }
}

// Callers register the entry before sending the request and erase it if libmpv refuses at once,
// since no reply will follow then.
std::pair<quint64, std::shared_ptr<MpvCore::Pending>> MpvCore::newPending()
{
    const quint64 id = m_nextRequest++;
    auto pending = std::make_shared<Pending>();
    m_pending.emplace(id, pending);
    return {id, pending};
}

void MpvCore::complete(quint64 id, int error, QVariant value)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    auto pending = std::move(it->second);
    // Removed before anything is resumed, so neither shutdown nor the destructor can resume the
    // same coroutine again.
    m_pending.erase(it);
    pending->done = true;
    pending->error = error;
    pending->value = std::move(value);
    // Resumed from the event loop, not from inside the drain, so an awaiting coroutine that
    // shuts the core down never pulls the handle from under the drain loop.
    if (auto h = pending->waiter)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<QVariant> MpvCore::awaitPending(std::shared_ptr<Pending> pending)
{
    struct Awaiter
    {
        std::shared_ptr<Pending> p;
        // An answer that came before the await is taken without suspending; complete found no
        // waiter then and resumed nothing.
        bool await_ready() const noexcept { return p->done; }
        void await_suspend(std::coroutine_handle<> h) const
        {
            p->waiter = h;
            keptAtExit(h.address());
        }
        void await_resume() const noexcept {}
    };
    // A named awaiter: GCC 12 destroys a braced temporary awaiter twice.
    Awaiter awaiter{pending};
    co_await awaiter;
    // Negative codes are errors and are thrown; 0 and above count as success.
    if (pending->error < 0)
        throw MpvError(pending->error);
    co_return std::move(pending->value);
}

void MpvCore::setPropertyLater(const char *name, const QVariant &value)
{
    if (!m_handle)
        return;
    // Needed just until the call returns, because libmpv copies the value of an asynchronous set.
    NodeBuilder node(value);
    // Reply id 0: the answer is not waited for; libmpv still reports it, and nobody claims it.
    const int rc = mpv_set_property_async(m_handle, 0, name, MPV_FORMAT_NODE, node.node());
    if (rc < 0)
        qCDebug(lcMpvCore, "set %s: %s", name, mpv_error_string(rc));
}

// Name and value are taken by value, so they live in the coroutine for as long as it runs. A core
// that is shut down throws instead of ignoring the call, as setPropertyLater does.
QCoro::Task<void> MpvCore::setProperty(QByteArray name, QVariant value)
{
    if (!m_handle)
        throw MpvError(MPV_ERROR_UNINITIALIZED);
    NodeBuilder node(value);
    const auto request = newPending();
    const quint64 id = request.first;
    std::shared_ptr<Pending> pending = request.second;
    if (const int rc = mpv_set_property_async(m_handle, id, name.constData(), MPV_FORMAT_NODE, node.node()); rc < 0) {
        m_pending.erase(id);
        throw MpvError(rc);
    }
    co_await awaitPending(std::move(pending));
}

QCoro::Task<QVariant> MpvCore::property(QByteArray name)
{
    if (!m_handle)
        throw MpvError(MPV_ERROR_UNINITIALIZED);
    const auto request = newPending();
    const quint64 id = request.first;
    std::shared_ptr<Pending> pending = request.second;
    if (const int rc = mpv_get_property_async(m_handle, id, name.constData(), MPV_FORMAT_NODE); rc < 0) {
        m_pending.erase(id);
        throw MpvError(rc);
    }
    co_return co_await awaitPending(std::move(pending));
}

QCoro::Task<QVariant> MpvCore::command(QVariantList arguments)
{
    if (!m_handle)
        throw MpvError(MPV_ERROR_UNINITIALIZED);
    // Braces around a QVariant, so the list becomes one node array: command name first, then its
    // arguments.
    NodeBuilder node{QVariant(arguments)};
    const auto request = newPending();
    const quint64 id = request.first;
    std::shared_ptr<Pending> pending = request.second;
    if (const int rc = mpv_command_node_async(m_handle, id, node.node()); rc < 0) {
        m_pending.erase(id);
        throw MpvError(rc);
    }
    co_return co_await awaitPending(std::move(pending));
}

// Synchronous, unlike property(): the calling thread waits for libmpv. None covers a closed core,
// an unknown name and a property that has no value now.
std::optional<QString> MpvCore::propertyText(const char *name) const
{
    if (!m_handle)
        return std::nullopt;
    char *text = mpv_get_property_string(m_handle, name);
    if (!text)
        return std::nullopt;
    QString result = QString::fromUtf8(text);
    // The text was allocated by libmpv and has to go back through mpv_free.
    mpv_free(text);
    return result;
}

// `id` comes back as the first argument of propertyChanged, which is how a listener tells
// properties apart. It is separate from the request ids.
void MpvCore::observe(quint64 id, const char *name)
{
    if (m_handle)
        mpv_observe_property(m_handle, id, name, MPV_FORMAT_NODE);
}

void MpvCore::requestLogMessages(const char *minLevel)
{
    if (m_handle)
        mpv_request_log_messages(m_handle, minLevel);
}

// Registered with reply id 0; hookRan tells hooks apart by name.
void MpvCore::addHook(const char *name, int priority)
{
    if (m_handle)
        mpv_hook_add(m_handle, 0, name, priority);
}

std::optional<QString> mpvClientPropertyText(mpv_handle *client, const char *name)
{
    if (!client)
        return std::nullopt;
    char *text = mpv_get_property_string(client, name);
    if (!text)
        return std::nullopt;
    QString result = QString::fromUtf8(text);
    mpv_free(text);
    return result;
}

// Releases a client handle without ending the core. Clients from createClient have to come through
// here, as mpv_terminate_destroy waits for the other clients to go.
void destroyMpvClient(mpv_handle *client)
{
    if (client)
        mpv_destroy(client);
}

// Null after shutdown; otherwise the caller owns the new client.
mpv_handle *MpvCore::createClient(const char *name) const
{
    return m_handle ? mpv_create_client(m_handle, name) : nullptr;
}

QCoro::Task<void> MpvCore::shutdown(std::chrono::milliseconds limit)
{
    if (!m_handle)
        co_return;
    mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    // Cleared before the first await, so from here on the other methods see a closed core and a
    // second shutdown returns at once.
    m_handle = nullptr;
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto &[id, p] : pending) {
        p->done = true;
        p->error = MPV_ERROR_UNINITIALIZED;
        if (auto h = p->waiter)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    // Copied before letting go: the wait below uses local values alone, so this object may be
    // deleted meanwhile.
    ReadyLatch tornDown = m_tornDown;
    m_hold.reset();
    // Bounded: a render context that is never drawn again may hold the core a while longer.
    QDeadlineTimer deadline(limit);
    // Waits without blocking the thread, because the latch is opened by a call queued to the
    // application's event loop. A latch opened after 25 ms is noticed at about 30 ms. Reaching the
    // limit returns normally, with the teardown still running.
    while (!tornDown.isOpen() && !deadline.hasExpired())
        co_await timerWait(std::chrono::milliseconds(10));
}

int MpvCore::liveCores()
{
    return s_liveCores.load();
}

QCoro::Task<void> MpvCore::waitUntilNoCores(std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    // Both tests are needed: the count covers cores still in use or going down, the table covers
    // threads that have finished but are not joined. It gives no result on reaching the limit, so
    // a caller that cares must ask liveCores().
    while ((s_liveCores.load() > 0 || teardownsRunning() > 0) && !deadline.hasExpired())
        co_await timerWait(std::chrono::milliseconds(20));
}

} // namespace zv
