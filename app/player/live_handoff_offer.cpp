#include "player/live_handoff_offer.h"

namespace zv {

LiveHandoffOffer::LiveHandoffOffer(QString url, Park onPark, Decline onDecline)
    : m_url(std::move(url)), m_onPark(std::move(onPark)), m_onDecline(std::move(onDecline)),
      m_state(std::make_shared<State>())
{
}

QCoro::Task<std::optional<QString>> LiveHandoffOffer::park()
{
    co_return std::nullopt;
}

QCoro::Task<void> LiveHandoffOffer::decline()
{
    co_return;
}

} // namespace zv
