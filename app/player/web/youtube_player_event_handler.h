#pragma once

#include "core/async/life_guard.h"
#include "core/async/ready_latch.h"

#include <QCoroTask>
#include <QString>

namespace zv {

class WebYoutubePlayerController;

// Reads the page's channel messages into the controller's value, the ready signal that releases
// the waiting commands, and the position reports. A message counts only when it carries the
// controller's player id and nonce: any page script could post on the channel, and only the
// page the controller wrote knows the nonce. Entries are handled in the order written. UI
// thread only.
class YoutubePlayerEventHandler
{
public:
    explicit YoutubePlayerEventHandler(WebYoutubePlayerController &controller);
    ~YoutubePlayerEventHandler();
    YoutubePlayerEventHandler(const YoutubePlayerEventHandler &) = delete;
    YoutubePlayerEventHandler &operator=(const YoutubePlayerEventHandler &) = delete;

    // One message the page posted on the channel.
    void call(const QString &message);

    bool isReady() const { return m_readySeen; }
    QCoro::Task<void> readyWait() const { return m_ready.wait(); }
    // Ends the position reports; later ones are dropped.
    void closeVideoState() { m_videoStateOpen = false; }
    bool isVideoStateOpen() const { return m_videoStateOpen; }

private:
    QCoro::Task<void> refreshMetaData();

    WebYoutubePlayerController &m_controller;
    ReadyLatch m_ready;
    bool m_readySeen = false;
    bool m_videoStateOpen = true;
    LifeGuard m_life;
};

} // namespace zv
