#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// A running preview engine offered to the full-screen player. Only a native-view preview makes
// offers, and this platform has none, so the player entry never receives one here. Copies of
// an offer share its parked and declined flags. UI thread only.
class LiveHandoffOffer
{
public:
    using Park = std::function<QCoro::Task<std::optional<QString>>()>;
    using Decline = std::function<QCoro::Task<void>()>;

    // Where a parked player is taken back by URL and a token nobody took is released; the
    // live hand-off registry unless a test stands in for the native side.
    struct Registry
    {
        std::function<std::optional<QString>(const QString &url)> take;
        std::function<QCoro::Task<bool>(QString token)> release;
    };
    static Registry liveHandoffRegistry();

    LiveHandoffOffer(QString url, Park onPark, Decline onDecline, Registry registry = liveHandoffRegistry());

    const QString &url() const { return m_url; }
    bool parked() const { return m_state->parked; }
    bool declined() const { return m_state->declined; }

    // Parks the preview's engine and yields the hand-off token, or none. Only the first park
    // or decline of an offer parks.
    QCoro::Task<std::optional<QString>> park();
    // Tells the preview it keeps its engine; once per offer.
    QCoro::Task<void> decline();

private:
    struct State
    {
        bool parked = false;
        bool declined = false;
    };
    QString m_url;
    Park m_onPark;
    Decline m_onDecline;
    Registry m_registry;
    std::shared_ptr<State> m_state;
};

} // namespace zv
