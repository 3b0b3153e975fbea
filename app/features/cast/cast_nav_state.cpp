/*
 * Mirrors the cast service's current receiver into QML properties and opens the cast sheet on
 * request. onAttached() subscribes to the provider, and its callback updates both fields before
 * emitting changed(), so bindings read a matching pair.
 */
#include "features/cast/cast_nav_state.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "features/cast/cast_routes.h"
#include "state/cast_service_provider.h"

namespace zv {

namespace {

QCoro::Task<void> openSheetFrom(QObject *context, ProviderContainer *container)
{
    auto showing = showCastSheet(context, *container, false, QString());
    co_await std::move(showing);
}

} // namespace

CastNavState::CastNavState(QObject *parent) : ContainerBoundController(parent) {}

CastNavState::~CastNavState() = default;

QString CastNavState::tip() const
{
    // An empty name, which is also the state with no receiver, falls back to the translated
    // "your_tv" text.
    return AppStrings::translate(LocaleController::instance().language(), QStringLiteral("casting")) + QStringLiteral(" · ")
           + (m_deviceName.isEmpty() ? AppStrings::translate(LocaleController::instance().language(), QStringLiteral("your_tv")) : m_deviceName);
}

void CastNavState::onAttached(ProviderContainer &container)
{
    // The immediate first call picks up a cast that was already running before this object was
    // attached.
    m_sub = container.listen(
        castServiceProvider,
        [this](const std::optional<CastTarget> *, const std::optional<CastTarget> &next) {
            m_connected = next.has_value();
            m_deviceName = next ? next->name : QString();
            Q_EMIT changed();
        },
        Fire::Immediately);
}

void CastNavState::openSheet(QObject *context)
{
    // Without a container nothing opens; a null context is replaced by this object.
    if (ProviderContainer *c = container())
        detail::detachTask(openSheetFrom(context ? context : this, c), "cast nav sheet");
}

} // namespace zv
