/*
 * QML tests drive the multi-view screen through one singleton, which keeps a list of worlds, each
 * with its own preferences, clock, engines and provider container. setUp must come first: it adds
 * a world and attaches its container to the QML engine, and the other calls that touch state act
 * on the newest world. The container's overrides lead back into that world, so engines created by
 * the player and questions to the picker show up in the lists and counters the test reads.
 */
#include "support/multi_view_scene.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "features/player/multi_view_screen.h"
#include "player/player_services.h"
#include "state/active_content.h"
#include "support/fake_player_engine.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zv::test {

namespace {

// Member order matters: prefs needs the path from home, and the container comes last so that it is
// destroyed first, while the clock, prefs and lists its overrides point to still exist. Those
// overrides capture `this`, so a world must stay at one address.
struct MultiViewWorld
{
    QTemporaryDir home;
    FakeClock clock{QDateTime::currentMSecsSinceEpoch()};
    PreferencesStore prefs{home.filePath(QStringLiteral("prefs.json"))};
    // Not owned here: an entry turns null when its engine is destroyed but keeps its place, so
    // later indexes do not shift and the size counts every engine made in this world.
    QList<QPointer<FakePlayerEngine>> engines;
    QList<Playable> picks;
    int picksAsked = 0;
    std::unique_ptr<ProviderContainer> container;

    MultiViewWorld()
    {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferencesStoreProvider.overrideWithValue(&prefs),
            playerClockProvider.overrideWithValue(static_cast<Clock *>(&clock)),
            playerEngineFactoryProvider.overrideWithValue(
                PlayerEngineFactory([this](const MpvPlayerEngine::Config &config) -> std::unique_ptr<LiveSupervisable> {
                    auto engine = std::make_unique<FakePlayerEngine>(clock, config);
                    // Noted before the return, which hands ownership to the caller of the factory.
                    engines.append(engine.get());
                    return engine;
                })),
            secondChannelPickerProvider.overrideWithValue(SecondChannelPicker(
                [this](QObject *, ProviderContainer &, Playable, QList<Playable>) -> QCoro::Task<std::optional<Playable>> {
                    // Counted even when the queue is empty and the answer is no channel. Queued
                    // picks are used up in the order they were added.
                    ++picksAsked;
                    if (picks.isEmpty())
                        co_return std::nullopt;
                    co_return picks.takeFirst();
                })),
        });
    }
};

class MultiViewScene : public QObject
{
    Q_OBJECT
public:
    explicit MultiViewScene(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}

    Q_INVOKABLE void setUp()
    {
        // Earlier worlds are kept, not replaced, so whatever still uses an older container or
        // engine does not dangle. The unique_ptr keeps each world in place when the vector grows.
        m_worlds.push_back(std::make_unique<MultiViewWorld>());
        QmlContainerLink::attach(*m_engine, world().container.get());
    }
    // A live channel as the player hands it over.
    Q_INVOKABLE QVariant channel(const QString &title) const
    {
        Playable item;
        item.kind = PlayKind::live;
        item.title = title;
        // The number is the title's length: "News" gives 4.ts. Titles of equal length therefore
        // share an address and differ only by title.
        item.url = QStringLiteral("http://127.0.0.1:9/live/u/p/%1.ts").arg(title.size());
        item.playlistId = QStringLiteral("p");
        return QVariant::fromValue(item);
    }
    // The picker's next answer.
    Q_INVOKABLE void queuePick(const QString &title) { world().picks.append(channel(title).value<Playable>()); }
    Q_INVOKABLE int picksAsked() const { return world().picksAsked; }
    Q_INVOKABLE int engines() const { return int(world().engines.size()); }
    Q_INVOKABLE int opens(int engine) const
    {
        // value() gives a null pointer for an index out of range, so -1 means no such engine or
        // one already destroyed, while 0 means a live engine that was never opened.
        const auto &e = world().engines.value(engine);
        return e ? int(e->opens().size()) : -1;
    }
    // The last volume engine `engine` was set to, -1 for none.
    Q_INVOKABLE double volume(int engine) const
    {
        const auto &e = world().engines.value(engine);
        return e && !e->volumes().isEmpty() ? e->volumes().last() : -1;
    }
    Q_INVOKABLE void fail(int engine)
    {
        if (const auto &e = world().engines.value(engine))
            e->fail(QStringLiteral("open_failed"));
    }
    Q_INVOKABLE void setBuffering(int engine, bool buffering)
    {
        if (const auto &e = world().engines.value(engine)) {
            e->setBuffering(buffering);
            e->tick();
        }
    }

private:
    // Valid only after setUp, because back() on an empty vector is undefined.
    MultiViewWorld &world() const { return *m_worlds.back(); }

    QQmlEngine *m_engine;
    std::vector<std::unique_ptr<MultiViewWorld>> m_worlds;
};

} // namespace

void registerMultiViewScene()
{
    // The static initialiser runs once per process, so repeated calls do not register the type
    // again.
    static const bool registered = [] {
        qmlRegisterSingletonType<MultiViewScene>("ZelvoViewTest", 1, 0, "MultiViewScene",
                                                 [](QQmlEngine *e, QJSEngine *) -> QObject * { return new MultiViewScene(e); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace zv::test

#include "multi_view_scene.moc"
