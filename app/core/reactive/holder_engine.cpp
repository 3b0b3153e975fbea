/*
 * Keeps a graph of holders whose values are built on demand, and carries changes between them on a
 * single thread. A call from outside usually enters through Impl::Entry, finds or creates the
 * Element for a provider, brings it up to date with update and then reads it, or replaces its
 * value through commit. Commit and invalidation fill the pending queue, which drain empties once
 * the call depth is back at zero. A build reaches the engine through a BuildContext holding its
 * element and generation number, and that number separates the running build from ones already
 * ended. Subscriptions, contexts and notifier links hold weak pointers, so a handle that outlives
 * the container finds nothing to act on. Elements leave the map through disposeElement, on a later
 * event-loop turn for auto-disposed ones or in dependency order when the container goes.
 */
#include "core/reactive/holder_engine.h"

#include "core/async/kept_at_exit.h"
#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <deque>
#include <unordered_map>
#include <unordered_set>

Q_LOGGING_CATEGORY(lcReactive, "zv.reactive")

// How it works. Every holder value lives in an Element. Watching adds an Edge from the watcher
// to its source, recording the source's version. A change bumps the source's version and marks
// everything downstream as "check"; nothing is recomputed then. Elements that somebody listens
// to (a QML Watch, a view-model, a pending future) are queued, and the queue is drained when
// the outermost call into the engine returns: each queued element is brought up to date by
// pulling, i.e. its sources are brought up to date first, in the order they were watched, and
// the element recomputes only if one of them really changed (for a selective watch: if the
// projection changed). So a change costs one recompute per affected holder, and holders that
// nobody watches wait for their next read. Listener callbacks run only from the drain, never
// inside a build.

namespace zv {

// An exception_ptr cannot be inspected directly, so the error is rethrown and caught again here. A
// null pointer gives an empty string, std::logic_error("x") gives "x", and a thrown int gives
// "unknown error".
QString describeError(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

namespace detail {

namespace {

// Check is a question that update settles: it becomes Clean when no source edge counts as changed,
// and Dirty as soon as one does.
enum class State : quint8 {
    Dirty, // must recompute (never built, or invalidated)
    Check, // a source may have changed
    Clean,
};

// Upper limit on the elements handled in one drain. Two listeners that set each other's holder
// would otherwise keep the queue filled forever and block the thread; at step 100001 the remaining
// queue is dropped.
constexpr int kMaxDrainSteps = 100000;

} // namespace

// The raw source pointer relies on two rules: an element with dependents counts as watched, so
// runDisposals passes over it, and disposeAll removes dependents before their sources. Value edges
// are judged by seenVersion, Future edges by seenGeneration.
struct Edge
{
    Element *source;
    quint64 seenVersion;
    quint64 seenGeneration;
    EdgeKind kind;
    EdgeFilter filter;
};

// Holds the element's version at the time of suspension. The coroutine is resumed once the two
// versions differ, so a commit that does not notify leaves it waiting.
struct Waiter
{
    std::coroutine_handle<> handle;
    quint64 version;
};

// Shared by the target's listener list and, for a listen made inside a build, by that build's
// ownedListens. The last snapshot delivered is kept so that the next call can pass it as the
// previous one.
struct ListenerRecord
{
    Element *target = nullptr; // null once closed
    ListenFn onChange;
    quint64 seenVersion = 0;
    Snapshot last;
};

class Element : public std::enable_shared_from_this<Element>
{
public:
    DeclPtr decl;      // identity
    DeclPtr effective; // after overrides
    KeyPtr key;
    State state = State::Dirty;
    bool computing = false;
    bool disposed = false;
    bool queued = false;
    bool hasStaged = false;
    ValuePtr value;
    std::exception_ptr error;
    QString stack;
    Snapshot staged; // published during the build, committed when it returns
    // Zero means nothing has been committed yet. It rises with a commit that notifies, and stays
    // put when shouldNotify declines the change.
    quint64 version = 0;
    // Raised by discardBuild, so a rebuild, an invalidation and a disposal all outdate the
    // contexts handed out earlier.
    quint64 generation = 0;
    std::vector<Edge> sources;
    // A build that watches the same source twice appears here twice; removeDependent takes out one
    // entry per edge, which keeps both sides in step.
    std::vector<Element *> dependents; // one entry per edge
    std::vector<std::shared_ptr<ListenerRecord>> listeners;
    std::vector<std::shared_ptr<ListenerRecord>> ownedListens; // made by this element's build
    std::vector<std::function<void()>> disposeHooks;
    std::vector<Waiter> waiters;
    std::shared_ptr<void> object; // a notifier
    NotifierLink *link = nullptr;

    const char *name() const
    {
        if (effective->name)
            return effective->name;
        return decl->name ? decl->name : "unnamed holder";
    }
    bool isEffect() const { return decl->kind == HolderKind::Effect; }
    // Tells who must be served from the queue. An element that merely has dependents is left out:
    // those dependents pull it when they are updated themselves.
    bool wantsEagerUpdate() const { return !listeners.empty() || !waiters.empty() || isEffect(); }
    bool isWatched() const { return wantsEagerUpdate() || !dependents.empty(); }
    Snapshot snapshot() const { return Snapshot{value, error, stack}; }
};

namespace {

// Holders are identified by the declaration's address, not its name, plus the family key. Keys are
// compared by content, so two separate key objects that are equal lead to one element; a null key
// matches another null key and nothing else.
struct HolderId
{
    const Declaration *decl;
    KeyPtr key;
    bool operator==(const HolderId &o) const
    {
        if (decl != o.decl)
            return false;
        if (!key || !o.key)
            return key == o.key;
        return key == o.key || key->equals(*o.key);
    }
};

struct HolderIdHash
{
    std::size_t operator()(const HolderId &id) const
    {
        std::size_t h = std::hash<const void *>{}(id.decl);
        if (id.key)
            h ^= id.key->hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

} // namespace

struct HolderEngine::Impl
{
    HolderEngine *q = nullptr;
    QPointer<QObject> owner;
    QThread *thread = nullptr;
    std::unordered_map<const Declaration *, DeclPtr> overrides;
    // This map is the lasting owner of the elements; local keep pointers protect one while code
    // that may erase it is running.
    std::unordered_map<HolderId, std::shared_ptr<Element>, HolderIdHash> elements;
    std::vector<Element *> computeStack; // holders whose build is running, innermost last
    std::deque<std::weak_ptr<Element>> pending;
    std::vector<std::weak_ptr<Element>> disposeCandidates;
    // Counts the nested Entry objects, plus one while runDisposals works. Queued updates start
    // when it falls back to zero.
    int depth = 0;
    // A listener that calls into the engine also brings depth back to zero. This flag makes that
    // nested drain return at once, and the outer loop picks up what the listener queued.
    bool draining = false;
    bool disposalScheduled = false;
    bool disposing = false;
    bool disposed = false;

    // None of the state here is locked, so it all rests on staying on the thread that constructed
    // the engine. qFatal ends the process instead of letting a second thread in.
    void checkThread() const
    {
        if (Q_UNLIKELY(QThread::currentThread() != thread))
            qFatal("zv.reactive: holders are used from the UI thread only");
    }

    // Wraps each call from outside: refuses a disposed container and drains on the way out.
    // It keeps the engine alive, so a listener may even delete the container meanwhile.
    class Entry
    {
    public:
        explicit Entry(Impl &d) : m_d(d)
        {
            m_d.checkThread();
            if (m_d.disposed || m_d.disposing)
                throw HolderDisposedError("container disposed");
            // The checks come before the depth is raised: when a constructor throws, the
            // destructor does not run, and a refused call would leave depth too high and stop
            // later drains.
            m_keep = m_d.q->shared_from_this();
            ++m_d.depth;
        }
        // Members are destroyed after this body, so m_keep still holds the engine while drain runs
        // listeners.
        ~Entry()
        {
            if (--m_d.depth == 0)
                m_d.drain();
        }
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;

    private:
        Impl &m_d;
        std::shared_ptr<HolderEngine> m_keep;
    };

    void refuseInsideCompute(const char *what) const
    {
        if (computeStack.empty())
            return;
        const auto message = QStringLiteral("%1 while %2 computes: defer it to the next event-loop turn")
                                 .arg(QLatin1String(what), QLatin1String(computeStack.back()->name()));
        qCCritical(lcReactive).noquote() << message;
        throw std::logic_error(message.toStdString());
    }

    // Creates nothing. Calls such as invalidate and addWaiter use it so that they do not bring a
    // holder into being just to act on it.
    std::shared_ptr<Element> find(const ProviderBase &p) const
    {
        const auto it = elements.find(HolderId{p.declaration().get(), p.familyKey()});
        return it == elements.end() ? nullptr : it->second;
    }

    // The map key is the original declaration even when an override applies; the override merely
    // supplies the effective one. A new element starts Dirty and without a value, and its build
    // waits for the first update.
    std::shared_ptr<Element> obtain(const DeclPtr &decl, const KeyPtr &key)
    {
        HolderId id{decl.get(), key};
        if (const auto it = elements.find(id); it != elements.end())
            return it->second;
        auto e = std::make_shared<Element>();
        e->decl = decl;
        e->key = key;
        const auto ov = overrides.find(decl.get());
        e->effective = ov == overrides.end() ? decl : ov->second;
        elements.emplace(std::move(id), e);
        return e;
    }

    std::shared_ptr<Element> obtain(const ProviderBase &p) { return obtain(p.declaration(), p.familyKey()); }

    // A context counts as current only while its generation matches. If a build started at
    // generation 3 and the holder was then invalidated, the element is at 4 and a late result from
    // that build finds null here.
    std::shared_ptr<Element> currentElement(const BuildContext &ctx) const
    {
        auto e = ctx.element.lock();
        if (!e || e->disposed || e->generation != ctx.generation)
            return nullptr;
        return e;
    }

    std::shared_ptr<Element> requireCurrent(const BuildContext &ctx) const
    {
        auto e = currentElement(ctx);
        if (!e)
            throw HolderDisposedError("build superseded");
        return e;
    }

    void update(Element *e)
    {
        // Tested before the state, because recompute sets the state to Clean before running the
        // build. With the order swapped, a holder that depends on itself through others would look
        // up to date and hand out its old value.
        if (e->computing)
            throw std::logic_error(std::string("dependency cycle through ") + e->name());
        if (e->state == State::Clean)
            return;
        if (e->state == State::Check) {
            // Stopping at the first changed source matters: the rebuild may not watch the later
            // ones again. If a flag watched first turned false, a source that was watched only
            // while it was true is not computed for nothing.
            for (std::size_t i = 0; i < e->sources.size(); ++i) {
                update(e->sources[i].source);
                // Updating a source runs its build, which can invalidate this element and empty
                // the sources list. The size is therefore tested again; in that case the state is
                // already Dirty and the code goes on to recompute.
                if (i < e->sources.size() && edgeChanged(e->sources[i])) {
                    e->state = State::Dirty;
                    break;
                }
            }
            if (e->state == State::Check) {
                e->state = State::Clean;
                return;
            }
        }
        recompute(e);
    }

    // A Future edge reacts to a new build of the source, not to values the same build publishes
    // later. For value edges, a source in error skips the filter and counts as changed.
    static bool edgeChanged(Edge &edge)
    {
        const Element *src = edge.source;
        if (edge.kind == EdgeKind::Future)
            return src->generation != edge.seenGeneration;
        if (src->version == edge.seenVersion)
            return false;
        if (edge.filter && !src->error && src->value) {
            // Stays true if the filter throws, so a broken filter costs an extra rebuild rather
            // than a missed change.
            bool matters = true;
            try {
                matters = edge.filter(src->value.get());
            } catch (...) {
            }
            if (!matters) {
                // Moves the edge forward although nothing is rebuilt. With seenVersion 4 and the
                // source at 5, a filter that says no stores 5, and the next check ends at the
                // version comparison without calling it again.
                edge.seenVersion = src->version;
                return false;
            }
        }
        return true;
    }

    // Ends the previous build, runs the effective one under a fresh context, and commits whatever
    // came out: the staged value, the exception, or an error for a build that left nothing.
    void recompute(Element *e)
    {
        // Code called from the build can dispose this element, which erases it from the map; this
        // pointer keeps it valid until the function returns.
        const auto keep = e->shared_from_this();
        discardBuild(*e);
        // Marks that arrive while the build runs must survive it.
        e->state = State::Clean;
        auto ctx = std::make_shared<BuildContext>();
        ctx->engine = q->weak_from_this();
        ctx->element = keep;
        ctx->key = e->key;
        // Must be read after discardBuild has raised it. Taken earlier, the new build would be
        // refused as superseded at its first watch.
        ctx->generation = e->generation;

        const bool holder = !e->isEffect();
        e->computing = true;
        e->hasStaged = false;
        // A view-model's rebuild is not a holder's compute: it may set holders and emit signals.
        if (holder)
            computeStack.push_back(e);
        std::exception_ptr failure;
        try {
            Ref ref(std::move(ctx));
            e->effective->build(ref);
        } catch (...) {
            failure = std::current_exception();
        }
        if (holder)
            computeStack.pop_back();
        e->computing = false;
        if (e->disposed)
            return;
        // An effect has no value to commit, so its version does not move and its failure ends in
        // the log.
        if (!holder) {
            if (failure)
                qCWarning(lcReactive).noquote() << "a view rebuild failed:" << describeError(failure);
            return;
        }
        // An exception wins over a value staged before it. It is committed like a value, so
        // watchers are marked and see the error, and the former value is replaced by null.
        if (failure) {
            commit(*e, Snapshot{nullptr, failure, stackFor(*e, failure)});
        } else if (e->hasStaged) {
            Snapshot next = std::move(e->staged);
            e->staged = {};
            e->hasStaged = false;
            commit(*e, std::move(next));
        } else {
            auto error = std::make_exception_ptr(std::logic_error(std::string(e->name()) + " built no value"));
            commit(*e, Snapshot{nullptr, error, QString::fromUtf8(e->name())});
        }
    }

    // Recognises a source's failure by comparing exception pointers, which works when the build
    // lets that same exception through. If "database" failed and "repository" passed the error on,
    // the text is "database", a line break, then "repository".
    static QString stackFor(const Element &e, const std::exception_ptr &failure)
    {
        const QString self = QString::fromUtf8(e.name());
        for (const Edge &edge : e.sources) {
            if (edge.source->error == failure)
                return edge.source->stack + QLatin1Char('\n') + self;
        }
        return self;
    }

    // Ends the current build: its dispose hooks run, its listeners and notifier go, its sources
    // forget it, and results it still publishes are dropped.
    void discardBuild(Element &e)
    {
        // Raised before the hooks run, so the ended build's context is already outdated for them:
        // what they publish through it is dropped, and a hook they register through it runs at
        // once.
        ++e.generation;
        // The list is moved out first because a hook can call back into the engine and reach this
        // element again while the loop is running.
        auto hooks = std::move(e.disposeHooks);
        e.disposeHooks.clear();
        for (auto &hook : hooks) {
            try {
                hook();
            } catch (...) {
                qCWarning(lcReactive).noquote()
                    << "a dispose hook of" << e.name() << "failed:" << describeError(std::current_exception());
            }
        }
        auto listens = std::move(e.ownedListens);
        e.ownedListens.clear();
        for (auto &record : listens)
            closeRecord(*record);
        if (e.object) {
            // Cleared before the notifier is released, so a state it publishes while being
            // destroyed fails the link test in publishFromObject.
            e.link = nullptr;
            auto object = std::move(e.object);
            e.object.reset();
            object.reset();
        }
        auto sources = std::move(e.sources);
        e.sources.clear();
        // A source left unwatched here is merely put up for disposal on a later turn. The rebuild
        // that follows usually watches it again, and it keeps its value.
        for (const Edge &edge : sources)
            removeDependent(*edge.source, &e);
    }

    void removeDependent(Element &source, Element *dependent)
    {
        auto &deps = source.dependents;
        if (const auto it = std::find(deps.begin(), deps.end(), dependent); it != deps.end())
            deps.erase(it);
        considerDisposal(source);
    }

    // Stores the result and decides whether anyone hears of it. When shouldNotify returns false,
    // the new value is still stored but the version stays, so watchers, listeners and waiters do
    // not react.
    void commit(Element &e, Snapshot next)
    {
        bool notify = true;
        // The predicate is asked only when it can compare two real values. The first commit, and a
        // step into or out of an error, notify without asking; so does a predicate that throws.
        if (e.version > 0 && !next.error && !e.error && e.value && next.value && e.effective->shouldNotify) {
            try {
                notify = e.effective->shouldNotify(e.value.get(), next.value.get());
            } catch (...) {
            }
        }
        e.value = std::move(next.value);
        e.error = std::move(next.error);
        e.stack = std::move(next.stack);
        if (!notify)
            return;
        ++e.version;
        for (Element *d : e.dependents)
            markCheck(*d);
        if (e.wantsEagerUpdate())
            enqueue(e);
    }

    // The state test also ends the recursion. If B and C both watch A, and D watches both, D is
    // marked on the way through B and the walk through C stops there.
    void markCheck(Element &e)
    {
        if (e.state != State::Clean)
            return; // already marked, and so is everything below it
        e.state = State::Check;
        if (e.wantsEagerUpdate())
            enqueue(e);
        for (Element *d : e.dependents)
            markCheck(*d);
    }

    void enqueue(Element &e)
    {
        // Keeps an element in the queue once, however many changes reach it before the drain. The
        // queue holds weak pointers, so a waiting entry does not keep a disposed element alive.
        if (e.queued)
            return;
        e.queued = true;
        pending.push_back(e.weak_from_this());
    }

    void drain() noexcept
    {
        // Returning here loses nothing: the queue stays filled for the outer loop or for the next
        // Entry that leaves at depth zero, except at teardown, when disposeAll clears it.
        if (draining || !computeStack.empty() || disposing || disposed)
            return;
        draining = true;
        int steps = 0;
        while (!pending.empty()) {
            const auto e = pending.front().lock();
            pending.pop_front();
            if (!e)
                continue;
            // Cleared before the update, so that a change made by a build, listener or waiter
            // further down can queue the same element again.
            e->queued = false;
            if (e->disposed)
                continue;
            if (++steps > kMaxDrainSteps) {
                qCCritical(lcReactive) << "holders keep changing each other; dropping" << pending.size() << "updates";
                for (const auto &w : pending) {
                    if (const auto left = w.lock())
                        left->queued = false;
                }
                pending.clear();
                break;
            }
            // A failing build does not end up here, since recompute commits its exception as the
            // result. What arrives is thrown by update itself, such as a dependency cycle.
            try {
                update(e.get());
            } catch (...) {
                qCWarning(lcReactive).noquote() << "updating" << e->name() << "failed:" << describeError(std::current_exception());
            }
            if (e->disposed)
                continue;
            notifyListeners(*e);
            resumeWaiters(*e);
        }
        draining = false;
    }

    void notifyListeners(Element &e)
    {
        // Callbacks can add or close listeners, so the loop walks a copy. A record closed
        // meanwhile is still in the copy but has a null target and is skipped.
        const auto records = e.listeners;
        for (const auto &record : records) {
            if (record->target != &e || record->seenVersion == e.version)
                continue;
            // Set before the callback because that may commit again. If listener A gets version 3
            // and sets version 4, listener B then receives 4 directly, and the second round calls
            // A alone.
            record->seenVersion = e.version;
            Snapshot previous = std::exchange(record->last, e.snapshot());
            try {
                record->onChange(previous, record->last);
            } catch (...) {
                qCWarning(lcReactive).noquote() << "a listener of" << e.name() << "failed:" << describeError(std::current_exception());
            }
            if (e.disposed)
                return;
        }
    }

    void resumeWaiters(Element &e)
    {
        if (e.waiters.empty())
            return;
        // Ready handles are taken off the list before the first resume. A resumed coroutine may
        // await the same holder again, which appends to that list and would break the iteration.
        std::vector<std::coroutine_handle<>> ready;
        auto &list = e.waiters;
        for (auto it = list.begin(); it != list.end();) {
            if (it->version != e.version) {
                ready.push_back(it->handle);
                it = list.erase(it);
            } else {
                ++it;
            }
        }
        const auto keep = e.shared_from_this();
        for (auto handle : ready)
            handle.resume();
        // The waiters may have been the last reason to keep the element, so this is looked at
        // again after they have gone.
        considerDisposal(e);
    }

    void closeRecord(ListenerRecord &record)
    {
        Element *target = record.target;
        if (!target)
            return;
        // Nulled first: a second close returns at the top, and a notifyListeners loop in progress
        // skips the record.
        record.target = nullptr;
        auto &list = target->listeners;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto &r) { return r.get() == &record; }), list.end());
        considerDisposal(*target);
    }

    void considerDisposal(Element &e)
    {
        if (e.disposed || disposing || disposed || e.isWatched() || e.effective->lifetime != Lifetime::AutoDispose)
            return;
        // An element can be listed more than once; runDisposals tests again and passes over those
        // already gone. While a pass is scheduled, further candidates join it instead of posting
        // another call.
        disposeCandidates.push_back(e.weak_from_this());
        if (disposalScheduled || !owner)
            return;
        disposalScheduled = true;
        // The next turn, so a watcher that comes back meanwhile (a recreated delegate) keeps it.
        QMetaObject::invokeMethod(
            owner.data(),
            [weak = q->weak_from_this()] {
                if (const auto engine = weak.lock())
                    engine->d->runDisposals();
            },
            Qt::QueuedConnection);
    }

    // Does not use Entry, which would throw into the event loop if the container was disposed
    // before this turn came. Raising depth by hand has the same effect: updates queued by hooks
    // wait until the batches are done.
    void runDisposals()
    {
        checkThread();
        if (disposed || disposing) {
            disposalScheduled = false;
            return;
        }
        ++depth;
        // Disposing one may leave its sources unwatched; they go in the same pass.
        while (!disposeCandidates.empty()) {
            // If A alone watches B, disposing A adds B to the emptied list, and the next round of
            // the loop takes B. disposalScheduled is still true then, so no further turn is
            // requested.
            auto batch = std::move(disposeCandidates);
            disposeCandidates.clear();
            for (const auto &weak : batch) {
                const auto e = weak.lock();
                if (!e || e->disposed || e->computing || e->isWatched())
                    continue;
                disposeElement(*e);
            }
        }
        disposalScheduled = false;
        if (--depth == 0)
            drain();
    }

    void disposeElement(Element &e)
    {
        const auto keep = e.shared_from_this();
        // Set before the hooks run, so that currentElement already treats the element as gone and
        // considerDisposal does not list it again.
        e.disposed = true;
        discardBuild(e);
        for (auto &record : e.listeners)
            record->target = nullptr;
        e.listeners.clear();
        // Awaiting coroutines learn of it on the next turn, away from this teardown.
        for (const Waiter &w : e.waiters)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h = w.handle] { h.resume(); }, Qt::QueuedConnection);
        e.waiters.clear();
        e.value.reset();
        // Frees the identity: a later obtain creates a new, unbuilt element. The map's pointer
        // goes here, which is why keep is taken at the top.
        elements.erase(HolderId{e.decl.get(), e.key});
    }

    // Hooks, notifier and sources go at once, but the old value stays for previousValue.
    // Dependents are marked Check, not Dirty, so a value watcher is spared its rebuild if the new
    // value does not notify.
    void invalidateElement(Element &e)
    {
        if (e.computing)
            throw std::logic_error(std::string(e.name()) + " cannot be invalidated while it computes");
        discardBuild(e);
        e.state = State::Dirty;
        for (Element *d : e.dependents)
            markCheck(*d);
        if (e.wantsEagerUpdate())
            enqueue(e);
    }

    void disposeAll()
    {
        // From here on Entry refuses calls from hooks, drain does nothing and considerDisposal
        // ignores elements that lose their watchers.
        disposing = true;
        // disposeElement erases from the map, so the walk needs its own list, which also keeps the
        // raw pointers in visit valid.
        std::vector<std::shared_ptr<Element>> all;
        all.reserve(elements.size());
        for (const auto &[id, e] : elements)
            all.push_back(e);
        // Watchers go before what they watch, so a repository is gone before its database closes.
        std::unordered_set<Element *> visited;
        std::function<void(Element *)> visit = [&](Element *e) {
            if (!visited.insert(e).second)
                return;
            // Copied because a dependent being disposed removes itself from this very list.
            const auto dependents = e->dependents;
            for (Element *d : dependents)
                visit(d);
            if (!e->disposed)
                disposeElement(*e);
        };
        for (const auto &e : all)
            visit(e.get());
        elements.clear();
        pending.clear();
        disposeCandidates.clear();
        disposed = true;
        disposing = false;
    }
};

HolderEngine::HolderEngine(QObject *owner, const std::vector<Override> &overrides) : d(std::make_unique<Impl>())
{
    d->q = this;
    d->owner = owner;
    d->thread = QThread::currentThread();
    // If two overrides name the same target, the later one wins.
    for (const Override &o : overrides)
        d->overrides[o.target.get()] = o.replacement;
}

HolderEngine::~HolderEngine()
{
    if (!d->disposed)
        d->disposeAll();
}

Snapshot HolderEngine::read(const ProviderBase &p)
{
    Impl::Entry entry(*d);
    const auto e = d->obtain(p);
    d->update(e.get());
    Snapshot s = e->snapshot();
    // A read leaves no watcher behind. An auto-disposed holder is therefore listed right away but
    // lives until the next turn, so several reads in one turn can share a single build.
    d->considerDisposal(*e);
    return s;
}

void HolderEngine::set(const ProviderBase &p, ValuePtr value)
{
    Impl::Entry entry(*d);
    d->refuseInsideCompute("setting a holder");
    const auto e = d->obtain(p);
    d->update(e.get()); // the initial value exists before it is replaced
    // The state stays Clean, so the set value holds until the holder is invalidated or a source it
    // watched changes; then the build runs and replaces it.
    d->commit(*e, Snapshot{std::move(value), nullptr, {}});
}

void HolderEngine::invalidate(const ProviderBase &p)
{
    Impl::Entry entry(*d);
    if (const auto e = d->find(p))
        d->invalidateElement(*e);
}

void HolderEngine::invalidateFamily(const Declaration *family)
{
    Impl::Entry entry(*d);
    // Collected first, since invalidating runs dispose hooks, and a hook that creates a holder
    // would change the map during the iteration.
    std::vector<std::shared_ptr<Element>> members;
    for (const auto &[id, e] : d->elements) {
        if (id.decl == family)
            members.push_back(e);
    }
    for (const auto &e : members)
        d->invalidateElement(*e);
}

bool HolderEngine::contains(const ProviderBase &p) const
{
    d->checkThread();
    const auto e = d->find(p);
    return e && !e->disposed;
}

std::shared_ptr<void> HolderEngine::object(const ProviderBase &p)
{
    Impl::Entry entry(*d);
    const auto e = d->obtain(p);
    d->update(e.get());
    if (e->error)
        std::rethrow_exception(e->error);
    // This copy keeps the notifier alive for the caller even if the holder is disposed on the next
    // turn. It is null for a holder whose build attached none.
    auto object = e->object;
    d->considerDisposal(*e);
    return object;
}

ProviderSubscription HolderEngine::listen(const ProviderBase &p, ListenFn onChange, bool fireImmediately)
{
    Impl::Entry entry(*d);
    const auto e = d->obtain(p);
    auto record = std::make_shared<ListenerRecord>();
    record->target = e.get();
    record->onChange = std::move(onChange);
    // Added before the update so that the holder already counts as watched while it builds; if the
    // update throws, the record is taken out again.
    e->listeners.push_back(record);
    try {
        d->update(e.get());
    } catch (...) {
        d->closeRecord(*record);
        throw;
    }
    // Taken after the update, so the build that listening may have caused is not reported as a
    // change.
    record->seenVersion = e->version;
    record->last = e->snapshot();
    // This first call runs inside listen itself, not from the drain, and gets an empty snapshot as
    // the previous one.
    if (fireImmediately)
        record->onChange(Snapshot{}, record->last);
    ProviderSubscription subscription;
    subscription.m_engine = weak_from_this();
    subscription.m_record = record;
    return subscription;
}

// Has no Entry because the noexcept move assignment of ProviderSubscription ends up here, and
// Entry throws once the container is being disposed.
void HolderEngine::close(ListenerRecord &record)
{
    d->checkThread();
    if (!d->disposed)
        d->closeRecord(record);
}

bool HolderEngine::isActive(const ListenerRecord &record) const
{
    return !d->disposed && record.target != nullptr;
}

void HolderEngine::dispose()
{
    d->checkThread();
    if (d->disposed || d->disposing)
        return;
    d->disposeAll();
}

bool HolderEngine::isDisposed() const
{
    return d->disposed || d->disposing;
}

QObject *HolderEngine::owner() const
{
    return d->owner.data();
}

// False means the handle was not taken and nothing will resume it, so the caller must not stay
// suspended.
bool HolderEngine::addWaiter(const ProviderBase &p, std::coroutine_handle<> waiter)
{
    d->checkThread();
    if (isDisposed())
        return false;
    const auto e = d->find(p);
    if (!e || e->disposed)
        return false;
    e->waiters.push_back(Waiter{waiter, e->version});
    return true;
}

Snapshot HolderEngine::watch(const BuildContext &ctx, const ProviderBase &p, EdgeKind kind)
{
    Impl::Entry entry(*d);
    const auto owner = d->requireCurrent(ctx);
    const auto source = d->obtain(p);
    // The cycle test in update works only while the build function is running. After an await the
    // owner is no longer computing, and this test is what catches it.
    if (source == owner)
        throw std::logic_error(std::string(owner->name()) + " cannot watch itself");
    d->update(source.get());
    // The numbers are read after the update, so they describe the value returned. If the update
    // takes the source from version 3 to 4, storing 3 would make the edge look changed and cost a
    // needless rebuild.
    owner->sources.push_back(Edge{source.get(), source->version, source->generation, kind, {}});
    source->dependents.push_back(owner.get());
    return source->snapshot();
}

// Applies to the edge added last, so it has to follow its watch directly, with no other watch in
// between.
void HolderEngine::addFilter(const BuildContext &ctx, EdgeFilter filter)
{
    d->checkThread();
    if (const auto owner = d->currentElement(ctx); owner && !owner->sources.empty())
        owner->sources.back().filter = std::move(filter);
}

void HolderEngine::publish(const BuildContext &ctx, ValuePtr value)
{
    d->checkThread();
    if (isDisposed())
        return;
    const auto e = d->currentElement(ctx);
    if (!e)
        return; // a late result of a build that was superseded
    if (e->computing) {
        // A build that publishes 1 and then 2 keeps just the 2, and watchers see one version step.
        // After the build has returned, a publish is committed directly instead.
        e->staged = Snapshot{std::move(value), nullptr, {}};
        e->hasStaged = true;
        return;
    }
    Impl::Entry entry(*d);
    d->commit(*e, Snapshot{std::move(value), nullptr, {}});
}

void HolderEngine::attachObject(const BuildContext &ctx, std::shared_ptr<void> object, NotifierLink *link)
{
    d->checkThread();
    const auto e = d->requireCurrent(ctx);
    link->m_linkedEngine = weak_from_this();
    link->m_linkedElement = e;
    e->object = std::move(object);
    e->link = link;
    // The notifier's state becomes the holder's value through the staging that recompute reads
    // when the build returns, so this belongs inside the running build.
    e->staged = Snapshot{link->m_state, nullptr, {}};
    e->hasStaged = true;
}

void HolderEngine::onDispose(const BuildContext &ctx, std::function<void()> hook)
{
    d->checkThread();
    if (const auto e = d->currentElement(ctx)) {
        e->disposeHooks.push_back(std::move(hook));
        return;
    }
    hook(); // the build is already out of date: release at once
}

void HolderEngine::listenFrom(const BuildContext &ctx, const ProviderBase &p, ListenFn onChange, bool fireImmediately)
{
    Impl::Entry entry(*d);
    const auto owner = d->requireCurrent(ctx);
    ProviderSubscription subscription = listen(p, std::move(onChange), fireImmediately);
    const auto record = subscription.m_record.lock();
    // With fireImmediately the callback has already run and may have invalidated the owner, hence
    // the second look at the context.
    if (!record || !d->currentElement(ctx))
        return; // superseded meanwhile: the subscription closes here
    owner->ownedListens.push_back(record);
    subscription.m_record.reset(); // the build owns it now
}

void HolderEngine::invalidateSelf(const BuildContext &ctx)
{
    Impl::Entry entry(*d);
    if (const auto e = d->currentElement(ctx))
        d->invalidateElement(*e);
}

bool HolderEngine::isCurrent(const BuildContext &ctx) const
{
    d->checkThread();
    return !isDisposed() && d->currentElement(ctx) != nullptr;
}

// Null during the first build and after one that failed, since a failure is committed with a null
// value.
ValuePtr HolderEngine::previousValue(const BuildContext &ctx) const
{
    const auto e = d->currentElement(ctx);
    return e ? e->value : nullptr;
}

const FamilyKey *HolderEngine::familyKey(const BuildContext &ctx) const
{
    return ctx.key.get();
}

QString HolderEngine::stackText(const BuildContext &ctx) const
{
    const auto e = ctx.element.lock();
    return e ? QString::fromUtf8(e->name()) : QString();
}

void HolderEngine::publishFromObject(NotifierLink &link, ValuePtr state)
{
    d->checkThread();
    if (isDisposed())
        return;
    const auto e = link.m_linkedElement.lock();
    // The link test turns away a notifier that an earlier build attached and someone still holds:
    // its state must not overwrite that of its successor.
    if (!e || e->disposed || e->link != &link)
        return;
    Impl::Entry entry(*d);
    d->refuseInsideCompute("changing a notifier's state");
    d->commit(*e, Snapshot{std::move(state), nullptr, {}});
}

// Each call makes its own declaration, so every effect gets an element of its own. It builds at
// once and counts as watched from then on, so it stays until disposeEffect or the end of the
// container.
std::weak_ptr<Element> HolderEngine::createEffect(std::function<void(Ref &)> build)
{
    Impl::Entry entry(*d);
    auto decl = std::make_shared<Declaration>();
    decl->kind = HolderKind::Effect;
    decl->name = "view rebuild";
    decl->build = std::move(build);
    const auto e = d->obtain(decl, nullptr);
    d->update(e.get());
    return e;
}

void HolderEngine::disposeEffect(const std::weak_ptr<Element> &effect)
{
    d->checkThread();
    if (isDisposed())
        return;
    if (const auto e = effect.lock(); e && !e->disposed)
        d->disposeElement(*e);
}

// Declaration helpers used by the typed wrappers.

DeclPtr newDeclaration(HolderKind kind, bool family, std::function<void(Ref &)> build)
{
    auto decl = std::make_shared<Declaration>();
    decl->kind = kind;
    decl->family = family;
    decl->build = std::move(build);
    return decl;
}

// The copy has a new address and is therefore a different holder: a value stored under the
// original is not seen through it. The same goes for withName and withShouldNotify.
DeclPtr withLifetime(const DeclPtr &decl, Lifetime lifetime)
{
    auto copy = std::make_shared<Declaration>(*decl);
    copy->lifetime = lifetime;
    return copy;
}

DeclPtr withName(const DeclPtr &decl, const char *name)
{
    auto copy = std::make_shared<Declaration>(*decl);
    copy->name = name;
    return copy;
}

DeclPtr withShouldNotify(const DeclPtr &decl, std::function<bool(const void *, const void *)> should)
{
    auto copy = std::make_shared<Declaration>(*decl);
    copy->shouldNotify = std::move(should);
    return copy;
}

// Build and kind come from the replacement, while lifetime, name, family and shouldNotify stay
// those of the target. Watchers keep addressing the target, and its own predicate goes on deciding
// when they are notified.
Override makeOverride(const DeclPtr &target, DeclPtr replacement)
{
    auto copy = std::make_shared<Declaration>(*replacement);
    copy->lifetime = target->lifetime;
    copy->name = target->name;
    copy->family = target->family;
    copy->shouldNotify = target->shouldNotify;
    return Override{target, std::move(copy)};
}

bool ChangeAwaiter::await_suspend(std::coroutine_handle<> waiter)
{
    const auto engine = m_engine.lock();
    // Returning false lets the coroutine carry on immediately instead of waiting for a holder that
    // is gone.
    if (!engine || !engine->addWaiter(m_provider, waiter))
        return false;
    keptAtExit(waiter.address());
    return true;
}

void detachTask(QCoro::Task<void> task, const char *what)
{
    // Task and label are parameters, not captures: parameters move into the coroutine frame, while
    // captures would die with the lambda at the end of this statement. The label is copied as a
    // pointer, so its text must outlive the task.
    auto running = [](QCoro::Task<void> t, const char *label) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            qCWarning(lcReactive).noquote() << label << "failed:" << describeError(std::current_exception());
        }
    }(std::move(task), what);
    Q_UNUSED(running); // runs on by itself; it cannot throw
}

} // namespace detail

ProviderSubscription &ProviderSubscription::operator=(ProviderSubscription &&other) noexcept
{
    // Without this test, moving a subscription onto itself would close it.
    if (this != &other) {
        close();
        m_engine = std::move(other.m_engine);
        m_record = std::move(other.m_record);
    }
    return *this;
}

void ProviderSubscription::close()
{
    const auto engine = m_engine.lock();
    const auto record = m_record.lock();
    // Both pointers are let go before the engine is called, so a repeated or nested close finds
    // nothing left to do.
    m_engine.reset();
    m_record.reset();
    if (engine && record)
        engine->close(*record);
}

bool ProviderSubscription::isActive() const
{
    const auto engine = m_engine.lock();
    const auto record = m_record.lock();
    return engine && record && engine->isActive(*record);
}

// Ref

detail::HolderEngine &Ref::engine() const
{
    const auto engine = m_ctx->engine.lock();
    if (!engine || engine->isDisposed())
        throw HolderDisposedError("container disposed");
    return *engine;
}

void Ref::invalidate(const ProviderBase &p) const
{
    engine().invalidate(p);
}

void Ref::invalidateFamily(const detail::Declaration *family) const
{
    engine().invalidateFamily(family);
}

// Unlike invalidate, which throws through engine(), this stays silent after disposal: a late
// signal or callback may well arrive then.
void Ref::invalidateSelf() const
{
    if (const auto engine = m_ctx->engine.lock(); engine && !engine->isDisposed())
        engine->invalidateSelf(*m_ctx);
}

void Ref::onDispose(std::function<void()> hook) const
{
    const auto engine = m_ctx->engine.lock();
    // With no engine left to run the hook later, it runs now, so the resource it guards is still
    // released.
    if (!engine || engine->isDisposed()) {
        hook();
        return;
    }
    engine->onDispose(*m_ctx, std::move(hook));
}

void Ref::onDispose(QMetaObject::Connection connection) const
{
    onDispose([connection] { QObject::disconnect(connection); });
}

ProviderContainer &Ref::container() const
{
    // Every engine is made by its container, which owns it.
    auto *owner = static_cast<ProviderContainer *>(engine().owner());
    if (!owner)
        throw HolderDisposedError("container disposed");
    return *owner;
}

bool Ref::isCurrent() const
{
    const auto engine = m_ctx->engine.lock();
    return engine && engine->isCurrent(*m_ctx);
}

void Ref::watchObservable(const ObservableBase &o) const
{
    if (!isCurrent())
        throw HolderDisposedError("build superseded");
    // The handler holds the context, so a signal that comes after the build was superseded changes
    // nothing. Exceptions are caught because Qt does not support throwing through a signal
    // emission.
    const auto connection = QObject::connect(&o, &ObservableBase::changed, [ctx = m_ctx] {
        try {
            Ref(ctx).invalidateSelf();
        } catch (...) {
            qCWarning(lcReactive).noquote() << "mirroring an observable failed:" << describeError(std::current_exception());
        }
    });
    // Ties the connection to this build; the rebuild makes its own, and connections do not pile
    // up.
    onDispose(connection);
}

namespace detail {

void RefAccess::publish(const Ref &ref, ValuePtr value)
{
    if (const auto engine = ref.m_ctx->engine.lock())
        engine->publish(*ref.m_ctx, std::move(value));
}

ValuePtr RefAccess::previous(const Ref &ref)
{
    const auto engine = ref.m_ctx->engine.lock();
    return engine ? engine->previousValue(*ref.m_ctx) : nullptr;
}

QString RefAccess::stack(const Ref &ref)
{
    const auto engine = ref.m_ctx->engine.lock();
    return engine ? engine->stackText(*ref.m_ctx) : QString();
}

// Goes through engine() and so throws for a disposed container, where publish above drops the
// value quietly.
void RefAccess::attachObject(const Ref &ref, std::shared_ptr<void> object, NotifierLink *link)
{
    ref.engine().attachObject(*ref.m_ctx, std::move(object), link);
}

} // namespace detail

// NotifierBase

void NotifierBase::start(QCoro::Task<void> task, const char *what)
{
    detail::detachTask(std::move(task), what);
}

void NotifierBase::publishState(detail::ValuePtr state)
{
    const auto engine = m_linkedEngine.lock();
    // Before the notifier is attached the state is simply stored, and attachObject later takes it
    // as the holder's first value.
    if (!engine) {
        m_state = std::move(state);
        return;
    }
    // The new state is in place before publishing because listeners can run within that call and
    // may read the notifier. If the engine refuses, for instance while a holder computes, the old
    // state is put back and the exception goes on.
    auto previous = std::exchange(m_state, state);
    try {
        engine->publishFromObject(*this, std::move(state));
    } catch (...) {
        m_state = std::move(previous);
        throw;
    }
}

} // namespace zv
