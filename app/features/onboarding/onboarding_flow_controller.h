#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The first-run flow's steps (add a playlist, then personalise the main profile) and its hold on
// the root gate. The flow holds the gate from the start of a save until the personalise step is
// over: the playlist that the save stores must not swap the flow for the shell before the user
// has seen that step. A save that ends without moving the flow on lets go one loop turn later,
// unless another save has started meanwhile. OnboardingFlow.qml lays it out. UI thread only.
class OnboardingFlowController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Step step READ step NOTIFY stepChanged FINAL)
    Q_PROPERTY(bool holdsGate READ holdsGate NOTIFY holdsGateChanged FINAL)

public:
    enum class Step { AddPlaylist, Personalise };
    Q_ENUM(Step)

    explicit OnboardingFlowController(QObject *parent = nullptr);
    ~OnboardingFlowController() override;

    Step step() const { return m_step; }
    bool holdsGate() const { return m_holdsGate; }

    // The add-playlist form's run: a save starting, and ending however it ends.
    Q_INVOKABLE void saveStarted();
    Q_INVOKABLE void saveEnded();
    // The add-playlist step is done (saved, or the way out to the free content).
    Q_INVOKABLE void playlistAdded();
    Q_INVOKABLE void personaliseDone();

Q_SIGNALS:
    void stepChanged();
    void holdsGateChanged();

private:
    void setHoldsGate(bool holds);

    Step m_step = Step::AddPlaylist;
    bool m_holdsGate = false;
    bool m_saving = false;
};

} // namespace zv
