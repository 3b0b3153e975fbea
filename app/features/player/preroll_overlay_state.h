#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace zv {

class ClockTimer;

// The forty film and television trivia sentences of the loading screen, in their order.
const QStringList &prerollTrivia();

// The loading screen that covers a film, episode or catch-up programme while it starts: the
// progress it polls, the rotating trivia line and the panel that offers to keep waiting,
// retry or go back when the start takes long. Its timers run on the player's clock from the
// moment it is attached to the container (a view attaches it when complete); destroying it
// cancels them all. UI thread only.
class PrerollOverlayState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isCatchup READ isCatchup WRITE setIsCatchup NOTIFY headingKeyChanged FINAL)
    Q_PROPERTY(bool isEpisode READ isEpisode WRITE setIsEpisode NOTIFY headingKeyChanged FINAL)
    // A translation key.
    Q_PROPERTY(QString headingKey READ headingKey NOTIFY headingKeyChanged FINAL)
    Q_PROPERTY(int tip READ tip NOTIFY tipChanged FINAL)
    Q_PROPERTY(QString tipText READ tipText NOTIFY tipChanged FINAL)
    // 0 is unknown: the bar runs indeterminate and no percentage is shown.
    Q_PROPERTY(int lastPercent READ lastPercent NOTIFY progressChanged FINAL)
    Q_PROPERTY(bool lastUltraHd READ lastUltraHd NOTIFY progressChanged FINAL)
    // Shown as it stands.
    Q_PROPERTY(QString statusText READ statusText NOTIFY progressChanged FINAL)
    Q_PROPERTY(bool slowShown READ slowShown NOTIFY slowShownChanged FINAL)

public:
    static constexpr int kPollMs = 500;
    static constexpr int kTipMs = 9'000;
    static constexpr int kSlowFirstMs = 30'000;
    static constexpr int kSlowAfterWaitMs = 90'000;

    explicit PrerollOverlayState(QObject *parent = nullptr);
    ~PrerollOverlayState() override;

    // The player's live getters; until set they answer 0 and false, as the libmpv engine does.
    void setSources(std::function<int()> percent, std::function<bool()> ultraHd);

    bool isCatchup() const { return m_isCatchup; }
    void setIsCatchup(bool catchup);
    bool isEpisode() const { return m_isEpisode; }
    void setIsEpisode(bool episode);
    QString headingKey() const;

    int tip() const { return m_tip; }
    // Starts at a random sentence; tests pick it.
    void setTip(int tip);
    QString tipText() const;

    int lastPercent() const { return m_lastPercent; }
    bool lastUltraHd() const { return m_lastUltraHd; }
    QString statusText() const;
    bool slowShown() const { return m_slowShown; }

    // Hides the slow-start panel and offers it again 90 s later.
    Q_INVOKABLE void wait();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void headingKeyChanged();
    void tipChanged();
    void progressChanged();
    void slowShownChanged();
    void retryRequested();
    void backRequested();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void poll();
    void armSlowPrompt(int ms);
    void setSlowShown(bool shown);

    std::function<int()> m_percent;
    std::function<bool()> m_ultraHd;
    bool m_isCatchup = false;
    bool m_isEpisode = false;
    int m_tip = 0;
    int m_lastPercent = 0;
    bool m_lastUltraHd = false;
    bool m_slowShown = false;
    std::unique_ptr<ClockTimer> m_pollTimer;
    std::unique_ptr<ClockTimer> m_tipTimer;
    std::unique_ptr<ClockTimer> m_slowTimer;
};

} // namespace zv
