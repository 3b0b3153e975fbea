#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "player/playable.h"
#include "player/player_engine.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class ProviderContainer;

// The channel the viewer picks for the right-hand pane, or none. `context` gives the window the
// picker shows over; the pick ends quietly once it has gone.
using SecondChannelPicker = std::function<QCoro::Task<std::optional<Playable>>(
    QObject *context, ProviderContainer &container, Playable left, QList<Playable> channels)>;
extern const Provider<SecondChannelPicker> secondChannelPickerProvider;

// Completes once every pane engine of a closed multi-view screen has let go of its stream (at
// once when there is none), so that the player reopening after it does not take a third
// connection on the line.
QCoro::Task<void> multiViewEnginesReleased();

// One pane of the screen as the view shows it.
class MultiViewPane : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MultiViewScreenController")
    Q_PROPERTY(zv::PlayerEngine *engine READ engine NOTIFY changed FINAL)
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed FINAL)
    Q_PROPERTY(bool buffering READ buffering NOTIFY changed FINAL)
    // The channel's name under the spinner until the first picture shows.
    Q_PROPERTY(bool titleUnderSpinner READ titleUnderSpinner NOTIFY changed FINAL)
    Q_PROPERTY(bool soundOn READ soundOn NOTIFY changed FINAL)

public:
    explicit MultiViewPane(QObject *parent = nullptr) : QObject(parent) {}

    PlayerEngine *engine() const { return m_engine.get(); }
    bool hasItem() const { return m_item.has_value(); }
    QString title() const { return m_item ? m_item->shownTitle() : QString(); }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<PlayerError> &error() const { return m_error; }
    const std::optional<Playable> &item() const { return m_item; }
    bool buffering() const { return !m_error && m_engine && m_engine->buffering(); }
    bool titleUnderSpinner() const { return buffering() && !m_engine->hasRenderedFirstFrame(); }
    bool soundOn() const { return m_soundOn; }

Q_SIGNALS:
    void changed();

private:
    friend class MultiViewScreenController;
    void setEngine(std::unique_ptr<LiveSupervisable> engine);
    void setError(const std::optional<PlayerError> &error);
    // The engine ticked: only what the view shows is told.
    void ticked();
    void release();

    std::unique_ptr<LiveSupervisable> m_engine;
    std::optional<Playable> m_item;
    std::optional<PlayerError> m_error;
    QMetaObject::Connection m_errorSub;
    QMetaObject::Connection m_tickSub;
    bool m_soundOn = false;
    bool m_shownBuffering = false;
    bool m_shownTitle = false;
};

// Two live channels side by side, each on its own engine, one of them with sound: the channel
// the player showed on the left, a picked one on the right. The panes' engines come from
// playerEngineFactoryProvider, made for live play on this desktop, and are disposed with the
// screen. UI thread only.
class MultiViewScreenController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant playable READ playableValue WRITE setPlayableValue NOTIFY argsChanged FINAL)
    Q_PROPERTY(QVariantList channels READ channelsValue WRITE setChannelsValue NOTIFY argsChanged FINAL)
    Q_PROPERTY(zv::MultiViewPane *left READ left CONSTANT FINAL)
    Q_PROPERTY(zv::MultiViewPane *right READ right CONSTANT FINAL)
    Q_PROPERTY(int active READ active NOTIFY activeChanged FINAL)
    // The window the picker shows over; the controller itself when unset.
    Q_PROPERTY(QObject *context READ context WRITE setContext NOTIFY argsChanged FINAL)

public:
    explicit MultiViewScreenController(QObject *parent = nullptr);
    ~MultiViewScreenController() override;

    // What the screen is given, for C++ owners; set before it is attached.
    void setArgs(Playable playable, QList<Playable> channels);
    QVariant playableValue() const;
    void setPlayableValue(const QVariant &value);
    QVariantList channelsValue() const;
    void setChannelsValue(const QVariantList &value);
    QObject *context() const { return m_context ? m_context.data() : const_cast<MultiViewScreenController *>(this); }
    void setContext(QObject *context);

    MultiViewPane *left() const { return m_panes[0]; }
    MultiViewPane *right() const { return m_panes[1]; }
    MultiViewPane *pane(int index) const { return m_panes[index == 1 ? 1 : 0]; }
    int active() const { return m_active; }
    bool started() const { return m_started; }

    // Gives pane `index` the sound and silences the other.
    Q_INVOKABLE void setActive(int index);
    Q_INVOKABLE void addOrChangeB();
    Q_INVOKABLE void retry(int index);

    QCoro::Task<void> addOrChangeBTask();
    QCoro::Task<void> retryTask(int index);

Q_SIGNALS:
    void argsChanged();
    void activeChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void startWhenReady();
    std::unique_ptr<LiveSupervisable> tileEngine();
    void wire(MultiViewPane &pane);
    // Opens the pane's item with its address, headers and agent fallback; a failure of the
    // call is left to the engine's error stream.
    QCoro::Task<void> openPane(MultiViewPane &pane);
    QCoro::Task<void> setVolumeQuietly(PlayerEngine &engine, double volume);

    ProviderContainer *m_container = nullptr;
    std::optional<Playable> m_playable;
    QList<Playable> m_channels;
    QPointer<QObject> m_context;
    MultiViewPane *m_panes[2];
    int m_active = 0;
    bool m_started = false;
    LifeGuard m_life;
};

} // namespace zv
