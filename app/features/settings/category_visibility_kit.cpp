#include "features/settings/category_visibility_kit.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "state/hidden_content_sets.h"
#include "features/settings/settings_routes.h"
#include "widgets/popup_stage.h"

namespace zv {

namespace {

QString kitDeviceText(const char *key)
{
    return AppStrings::translateDevice(LocaleController::instance().language(), QString::fromLatin1(key));
}

QString kitText(const char *key)
{
    return uiText(QString::fromLatin1(key));
}

} // namespace

QString bulkHideBody(int selected)
{
    return QString::number(selected) + QLatin1Char(' ') + kitText("selected_lower") + QStringLiteral(". ") + kitDeviceText("bulk_hide_body");
}

QString syncBudgetAlertBody(int selected, int remaining)
{
    return kitText("bulk_too_many_body") + QStringLiteral("\n\n") + QString::number(selected) + QLatin1Char(' ') + kitText("selected_lower")
           + QStringLiteral(" · ") + QString::number(remaining) + QLatin1Char(' ') + kitText("bulk_budget");
}

QString hiddenChannelsSubtitle(int hidden)
{
    if (hidden <= 0)
        return kitText("hidden_channels_hint");
    return QString::number(hidden) + QLatin1Char(' ') + kitText("hidden_tap_unhide");
}

QString visibilityErrorText(const QString &reason)
{
    return kitText("error") + QStringLiteral(": ") + reason;
}

QCoro::Task<void> showSettingsAlert(QObject *context, QString body, QString title)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("body"), body);
    auto asking = askPopup(context, settingsPageUrl(QStringLiteral("SettingsAlertDialog")), withRootNavigator(properties));
    co_await std::move(asking);
}

QCoro::Task<bool> showEachInOrder(std::function<ProviderContainer *()> container,
                                  const NotifierProvider<HiddenSetNotifier> &set, QStringList ids, LifeCheck alive)
{
    for (const QString &id : ids) {
        ProviderContainer *ref = container();
        if (!alive || !ref)
            co_return false;
        auto showing = ref->read(set.notifier()).show(id);
        co_await std::move(showing);
    }
    co_return bool(alive);
}

} // namespace zv
