#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// A running preview engine offered to the full-screen player. Only a native-view preview makes
// offers, and this platform has none, so the player entry never receives one here.
class LiveHandoffOffer
{
public:
    using Park = std::function<QCoro::Task<std::optional<QString>>()>;
    using Decline = std::function<QCoro::Task<void>()>;

    LiveHandoffOffer(QString url, Park onPark, Decline onDecline);

    const QString &url() const { return m_url; }
    bool parked() const { return m_state->parked; }
    bool declined() const { return m_state->declined; }

    // Parks the preview's engine and yields the hand-off token, or none.
    QCoro::Task<std::optional<QString>> park();
    // Tells the preview it keeps its engine.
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
    std::shared_ptr<State> m_state;
};

} // namespace zv
