// The QML Watch element, driven through a real QML engine.

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/reactive/qml_holder_registry.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace zv {
namespace {

// Creates Watch elements from QML text in a real engine and reads their properties back while the
// container behind them changes. QML names holders by string, so the suite registers them once,
// and each test attaches its own container to its own engine. Time moves only when a test steps
// the FakeClock, which the file-wide holders reach through this pointer. Disposal shows up after
// events are processed.
FakeClock *gWatchClock = nullptr;
std::map<QString, int> watchCounts;

const auto counterHolder = SettableProvider<int>(1);
// Takes Ref by value so that it lives in the coroutine across the sleep. The counter is watched
// and copied before the sleep, so each run greets with the number it started from.
const auto greeting = AsyncProvider<QString>([](Ref ref) -> QCoro::Task<QString> {
    const int n = ref.watch(counterHolder);
    co_await gWatchClock->sleepMs(10);
    co_return QStringLiteral("hello %1").arg(n);
});
const auto broken = Provider<int>([](Ref &) -> int { throw std::runtime_error("no database"); });
// Counts builds and disposals for each url, which shows whether a member was kept or built again.
const auto posters = Family<QString, Provider<QString>>([](Ref &ref, const QString &url) {
                         ++watchCounts["built " + url];
                         ref.onDispose([url] { ++watchCounts["gone " + url]; });
                         return "poster " + url;
                     }).autoDispose();

class ReactiveWatch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        auto &registry = QmlHolderRegistry::instance();
        registry.add(QStringLiteral("watchTestCounter"), counterHolder);
        registry.add(QStringLiteral("watchTestGreeting"), greeting);
        registry.add(QStringLiteral("watchTestBroken"), broken);
        registry.add(QStringLiteral("watchTestPosters"), posters);
    }

    void SetUp() override
    {
        watchCounts.clear();
        // Has to be set before a test builds greeting, which uses the pointer without a check.
        gWatchClock = &m_clock;
        prepareEngine(m_engine);
        m_container = std::make_unique<ProviderContainer>();
        QmlContainerLink::attach(m_engine, m_container.get());
    }
    void TearDown() override
    {
        // Lets a 10 ms sleep that is still pending end while the pointer is valid; only then is it
        // cleared.
        m_clock.advanceMs(100);
        gWatchClock = nullptr;
    }

    // Places body between the braces of a Watch and hands the new object to the caller. If the QML
    // fails to load, the result is null and the failure is recorded without stopping the test, so
    // callers assert on it before using it.
    std::unique_ptr<QObject> watch(const QByteArray &body)
    {
        QQmlComponent component(&m_engine);
        component.setData("import ZelvoView\nWatch { " + body + " }", QUrl());
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    // Members are destroyed in reverse order: the container goes first, then the engine, and the
    // clock last.
    FakeClock m_clock;
    QQmlEngine m_engine;
    std::unique_ptr<ProviderContainer> m_container;
};

struct Shown
{
    QVariant value;
    bool loading;
    bool hasValue;
    QString error;
};

// Takes a snapshot, so call it again after each change. The pointer must not be null.
Shown shown(const std::unique_ptr<QObject> &w)
{
    return {w->property("value"), w->property("loading").toBool(), w->property("hasValue").toBool(), w->property("error").toString()};
}

TEST_F(ReactiveWatch, ShowsValueLoadingAndError)
{
    const auto counter = watch(R"(provider: "watchTestCounter")");
    const auto hello = watch(R"(provider: "watchTestGreeting")");
    const auto failed = watch(R"(provider: "watchTestBroken")");
    // An unregistered name still creates an element; the problem appears in its error property.
    const auto unknown = watch(R"(provider: "noSuchProvider")");
    ASSERT_TRUE(counter && hello && failed && unknown);

    EXPECT_EQ(shown(counter).value.toInt(), 1);
    EXPECT_TRUE(shown(counter).hasValue);
    EXPECT_FALSE(shown(counter).loading);
    EXPECT_TRUE(shown(hello).loading);
    EXPECT_FALSE(shown(hello).hasValue);
    EXPECT_EQ(shown(failed).error, "no database");
    EXPECT_FALSE(shown(failed).hasValue);
    EXPECT_TRUE(shown(unknown).error.contains("unknown provider")) << shown(unknown).error.toStdString();

    m_clock.advanceMs(10);
    EXPECT_EQ(shown(hello).value.toString(), "hello 1");
    EXPECT_FALSE(shown(hello).loading);

    // Created after the first value arrived, so it counts only the change from 1 to 2. The object
    // is known here only as a QObject, hence the signal by name.
    QSignalSpy valueChanges(counter.get(), SIGNAL(valueChanged()));
    // greeting watches the counter too, so this set also starts its second run, which sleeps
    // another 10 ms.
    m_container->set(counterHolder, 2);
    EXPECT_EQ(shown(counter).value.toInt(), 2);
    EXPECT_EQ(valueChanges.count(), 1);
    // Reloading keeps the previous value on show.
    EXPECT_TRUE(shown(hello).loading);
    EXPECT_TRUE(shown(hello).hasValue);
    EXPECT_EQ(shown(hello).value.toString(), "hello 1");
    m_clock.advanceMs(10);
    EXPECT_EQ(shown(hello).value.toString(), "hello 2");
}

TEST_F(ReactiveWatch, KeepsAFamilyMemberAliveWhileItWatchesIt)
{
    auto poster = watch(R"(provider: "watchTestPosters"; args: "a")");
    ASSERT_TRUE(poster);
    EXPECT_EQ(shown(poster).value.toString(), "poster a");

    // Moves the same element from member a to member b, which leaves a without a watcher.
    poster->setProperty("args", QStringLiteral("b"));
    EXPECT_EQ(shown(poster).value.toString(), "poster b");
    EXPECT_EQ(watchCounts["gone a"], 0); // not within the same turn
    QCoreApplication::processEvents();
    EXPECT_EQ(watchCounts["gone a"], 1);
    EXPECT_FALSE(m_container->contains(posters("a")));

    // A C++ watcher of the same member keeps it after the QML one is gone.
    auto listener = m_container->listen(posters("b"), [](const QString *, const QString &) {});
    // The C++ listener is now the only thing keeping b; closing it below lets b go.
    poster.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_container->contains(posters("b")));
    listener.close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_container->contains(posters("b")));
    // One build in all: b was not rebuilt when its watcher changed from QML to C++.
    EXPECT_EQ(watchCounts["built b"], 1);
    EXPECT_EQ(watchCounts["gone b"], 1);
}

TEST_F(ReactiveWatch, FollowsTheContainerAcrossASoftRestart)
{
    const auto counter = watch(R"(provider: "watchTestCounter")");
    ASSERT_TRUE(counter);
    m_container->set(counterHolder, 5);
    EXPECT_EQ(shown(counter).value.toInt(), 5);

    // The old container is handed over and a new one returned, in which the counter is back at its
    // initial 1.
    m_container = ProviderContainer::restart(std::move(m_container));
    // The engine has to be pointed at the new container; the existing element then follows it
    // without being created again.
    QmlContainerLink::attach(m_engine, m_container.get());
    EXPECT_EQ(shown(counter).value.toInt(), 1);
    m_container->set(counterHolder, 7);
    EXPECT_EQ(shown(counter).value.toInt(), 7);
}

} // namespace
} // namespace zv
