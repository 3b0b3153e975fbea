#pragma once

#include "core/async/life_guard.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace zv {

class Clock;
class ProviderContainer;

// What the shell's small pop-ups about a channel share while one is asked: a title, the
// channel when it is known, and closing once, by the first choice or when its time is up.
class ShellPopupState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(bool hasChannel READ hasChannel CONSTANT FINAL)
    Q_PROPERTY(bool closed READ closed NOTIFY closedChanged FINAL)

public:
    QString title() const { return m_title; }
    bool hasChannel() const { return m_channel.has_value(); }
    const std::optional<LiveChannel> &channel() const { return m_channel; }
    bool closed() const { return m_closed; }
    // Completes once the pop-up has closed.
    QCoro::Task<void> untilClosed();

Q_SIGNALS:
    void closedChanged();

protected:
    ShellPopupState(QString title, std::optional<LiveChannel> channel, QObject *parent);
    // Closes it, after `record` has noted the choice; nothing when it is already closed.
    void closeWith(const std::function<void()> &record);

private:
    QString m_title;
    std::optional<LiveChannel> m_channel;
    bool m_closed = false;
};

// A pop-up's "watch the channel": its live playable in place of any player open. Nothing when
// the playable cannot be built or the asker went meanwhile (`alive` false).
QCoro::Task<void> openLiveInPlace(ProviderContainer &container, Clock &clock, std::function<QObject *()> context,
                                  LifeCheck alive, LiveChannel channel);

} // namespace zv
