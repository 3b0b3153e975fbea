#pragma once

#include "core/async/life_guard.h"
#include "core/text/youtube_links.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace zv {

// The key rules of PcYoutubeKeys: play and pause, ten-second seeks, on the player in
// `controller` (a QObject that is a YoutubeKeyPlayer). The view hands it key-downs and their
// repeats and passes on whatever it does not handle. UI thread only.
class PcYoutubeKeysState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool enterToggles READ enterToggles WRITE setEnterToggles NOTIFY enterTogglesChanged)
    Q_PROPERTY(bool arrowsSeek READ arrowsSeek WRITE setArrowsSeek NOTIFY arrowsSeekChanged)
public:
    static constexpr std::chrono::seconds kSeekStep{10};

    explicit PcYoutubeKeysState(QObject *parent = nullptr);

    QObject *controller() const { return m_controller; }
    void setController(QObject *controller);
    bool enterToggles() const { return m_enterToggles; }
    void setEnterToggles(bool on);
    bool arrowsSeek() const { return m_arrowsSeek; }
    void setArrowsSeek(bool on);

    // A key-down (`isAutoRepeat` false) or a repeat of it. Seeks run on both, play and pause on
    // the key-down only; every mapped key is handled.
    Q_INVOKABLE bool keyPressed(int key, bool isAutoRepeat);

    // The current time plus `delta`, never below 0. Failures are ignored.
    QCoro::Task<void> seek(std::chrono::milliseconds delta);
    // Pause while playing or buffering, else play. Failures are ignored.
    QCoro::Task<void> toggle();

Q_SIGNALS:
    void controllerChanged();
    void enterTogglesChanged();
    void arrowsSeekChanged();

private:
    YoutubeKeyPlayer *player() const;

    QPointer<QObject> m_controller;
    bool m_enterToggles = false;
    bool m_arrowsSeek = false;
    LifeGuard m_life;
};

} // namespace zv
