#include "player/live_handoff_offer.h"

#include "player/live_handoff.h"

namespace zv {

LiveHandoffOffer::Registry LiveHandoffOffer::liveHandoffRegistry()
{
    return {&LiveHandoff::take, &LiveHandoff::releaseHandoff};
}

LiveHandoffOffer::LiveHandoffOffer(QString url, Park onPark, Decline onDecline, Registry registry)
    : m_url(std::move(url)), m_onPark(std::move(onPark)), m_onDecline(std::move(onDecline)),
      m_registry(std::move(registry)), m_state(std::make_shared<State>())
{
}

QCoro::Task<std::optional<QString>> LiveHandoffOffer::park()
{
    // The offer may be gone before the preview answers: keep what is needed after it here.
    const std::shared_ptr<State> state = m_state;
    if (state->parked || state->declined)
        co_return std::nullopt;
    state->parked = true;
    const QString url = m_url;
    const Park onPark = m_onPark;
    const Registry registry = m_registry;

    auto parking = onPark();
    const std::optional<QString> token = co_await std::move(parking);
    if (!token)
        co_return std::nullopt;
    std::optional<QString> taken = registry.take(url);
    if (taken)
        co_return taken;
    // Parked for another URL: nobody will adopt it, so it must not keep running.
    try {
        auto releasing = registry.release(*token);
        co_await std::move(releasing);
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<void> LiveHandoffOffer::decline()
{
    const std::shared_ptr<State> state = m_state;
    if (state->declined)
        co_return;
    state->declined = true;
    const Decline onDecline = m_onDecline;
    auto declining = onDecline();
    co_await std::move(declining);
}

} // namespace zv
