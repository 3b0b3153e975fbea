// A controller made in QML binds itself to its engine's state container, unless C++ bound it first.

#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"

#include <QList>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv {
namespace {

// Records each attachment in a list instead of one pointer, so a second attach would show.
// Q_OBJECT in a .cpp file is why the .moc is included at the end.
class BoundProbe : public ContainerBoundController
{
    Q_OBJECT
public:
    using ContainerBoundController::ContainerBoundController;

    ProviderContainer *bound() const { return container(); }
    QList<ProviderContainer *> attachedTo;

protected:
    void onAttached(ProviderContainer &container) override { attachedTo.append(&container); }
};

class ContainerBound : public ::testing::Test
{
protected:
    // Registration is process-wide, so it is done once, before a component imports the module.
    static void SetUpTestSuite() { qmlRegisterType<BoundProbe>("ZelvoViewTest.Bound", 1, 0, "BoundProbe"); }

    // Made and completed, unless `beforeCompletion` is given: then it runs between the two.
    std::unique_ptr<BoundProbe> make(const std::function<void(BoundProbe &)> &beforeCompletion = {})
    {
        QQmlComponent component(&m_engine);
        component.setData("import ZelvoViewTest.Bound\nBoundProbe {}", QUrl());
        // beginCreate and completeCreate are split so that a test can act on an object that exists
        // but is not yet completed. On a load error the pointer is null and the caller's
        // ASSERT_TRUE stops the test.
        std::unique_ptr<BoundProbe> probe(qobject_cast<BoundProbe *>(component.beginCreate(m_engine.rootContext())));
        EXPECT_TRUE(probe) << component.errorString().toStdString();
        if (probe && beforeCompletion)
            beforeCompletion(*probe);
        component.completeCreate();
        return probe;
    }

    QQmlEngine m_engine;
};

TEST_F(ContainerBound, AttachesToTheEnginesContainerOnCompletionUntilThatContainerGoes)
{
    auto container = std::make_unique<ProviderContainer>();
    QmlContainerLink::attach(m_engine, container.get());
    // Starts out non-null, so finding nullptr later proves that the callback ran and saw an
    // unbound probe.
    ProviderContainer *seenBeforeCompletion = container.get();
    auto probe = make([&](BoundProbe &p) { seenBeforeCompletion = p.bound(); });
    ASSERT_TRUE(probe);
    EXPECT_EQ(seenBeforeCompletion, nullptr);
    EXPECT_EQ(probe->attachedTo, QList<ProviderContainer *>{container.get()});
    EXPECT_EQ(probe->bound(), container.get());

    // The probe outlives its container here and must answer null, not a dangling pointer.
    container.reset();
    EXPECT_EQ(probe->bound(), nullptr);
}

TEST_F(ContainerBound, AContainerGivenBeforeCompletionIsKept)
{
    ProviderContainer engines;
    ProviderContainer own;
    QmlContainerLink::attach(m_engine, &engines);
    auto probe = make([&](BoundProbe &p) { p.attach(own); });
    ASSERT_TRUE(probe);
    // Just one entry: completion must not attach the engine's container on top of the one given
    // earlier.
    EXPECT_EQ(probe->attachedTo, QList<ProviderContainer *>{&own});
    EXPECT_EQ(probe->bound(), &own);
}

TEST_F(ContainerBound, StaysUnboundWhenTheEngineHasNoContainer)
{
    auto probe = make();
    ASSERT_TRUE(probe);
    EXPECT_TRUE(probe->attachedTo.isEmpty());
    EXPECT_EQ(probe->bound(), nullptr);
}

} // namespace
} // namespace zv

#include "container_bound_controller_test.moc"
