#include "features/settings/settings_confirm.h"

#include "features/settings/settings_routes.h"
#include "widgets/popup_stage.h"

namespace zv {

QCoro::Task<bool> confirmSettings(QObject *context, QString body, QString title)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("body"), body);
    auto asking = askPopup(context, settingsPageUrl(QStringLiteral("SettingsConfirmDialog")), withRootNavigator(properties));
    co_return co_await std::move(asking);
}

} // namespace zv
