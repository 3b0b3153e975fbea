/*
 * Assembles the cast service from its browser factory, session starter, relay, preferences and
 * clock, and offers a coroutine that passes one media request on to that service.
 */
#include "state/cast_service_provider.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/sources/cast_v2_client.h"
#include "data/sources/mdns_browser.h"
#include "state/active_content.h"

namespace zv {

const NotifierProvider<CastService> castServiceProvider = NotifierProvider<CastService>([](Ref &ref) {
                                                              CastServiceParts parts;
                                                              parts.browsers = makeMdnsBrowser;
                                                              parts.sessions = startCastV2Session;
                                                              parts.relay = makeCastRelay(systemClock());
                                                              // Read, not watched: a later change of the store
                                                              // does not rebuild the service, which would discard
                                                              // the receiver held as its state.
                                                              parts.prefs = ref.read(preferencesStoreProvider);
                                                              parts.clock = &systemClock();
                                                              return std::make_unique<CastService>(std::move(parts));
                                                          }).named("castServiceProvider");

// The request is taken by value, so its strings live in this coroutine's frame until the awaited
// cast has finished.
QCoro::Task<bool> castMedia(ProviderContainer &container, CastMediaRequest request)
{
    CastService &service = container.read(castServiceProvider.notifier());
    auto casting = service.castMedia(request.live, request.startAt, request.subtitle, request.title, request.url);
    co_return co_await casting;
}

} // namespace zv
