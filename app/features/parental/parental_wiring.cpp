/*
 * Connects the parental rules to two consumers: the content action hooks and the registry through
 * which QML finds providers by name. One category id hook answers at once from what is loaded, the
 * other waits for the load to finish.
 */
#include "features/parental/parental_wiring.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/qml_holder_registry.h"
#include "state/content_actions/content_action_hooks.h"
#include "state/parental/adult_filter.h"

namespace zv {

// Views compare with the names QML knows: "visible" or "hidden".
template<>
struct QmlValue<AdultVisibility>
{
    static QVariant convert(const AdultVisibility &value)
    {
        // Any value other than visible reads as "hidden".
        return value == AdultVisibility::visible ? QStringLiteral("visible") : QStringLiteral("hidden");
    }
};

void installParentalContentActionHooks()
{
    ContentActionHooks &hooks = contentActionHooks();
    hooks.adultCategoryIds = [](ProviderContainer &container) -> std::optional<QSet<QString>> {
        const AsyncValue<QSet<QString>> ids = container.read(adultCategoryIdsProvider);
        if (const QSet<QString> *value = ids.valueOrNull())
            return *value;
        // No value at hand, as during a first load, gives nullopt, which the caller can tell from
        // an empty set.
        return std::nullopt;
    };
    hooks.settledAdultCategoryIds = [](ProviderContainer &container) -> QCoro::Task<std::optional<QSet<QString>>> {
        std::optional<QSet<QString>> known;
        // A failed load must not throw into the action that asked; it ends as nullopt, the same
        // answer as "not known".
        try {
            auto reading = container.read(adultCategoryIdsProvider.future());
            known = co_await std::move(reading);
        } catch (...) {
            known.reset();
        }
        co_return known;
    };
    hooks.isAdultItemTitle = &isAdultItemTitle;
}

void registerParentalQmlHolders()
{
    QmlHolderRegistry &registry = QmlHolderRegistry::instance();
    registry.add(QStringLiteral("adultVisibilityProvider"), adultVisibilityProvider);
    registry.add(QStringLiteral("adultStrictProvider"), adultStrictProvider);
    registry.add(QStringLiteral("adultUnlockedAtProvider"), adultUnlockedAtProvider);
}

} // namespace zv
