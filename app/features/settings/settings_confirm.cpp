/*
 * Packs the texts of a question into a property map and hands it to the popup helper, whose
 * awaited answer becomes the result.
 */
#include "features/settings/settings_confirm.h"

#include "features/settings/settings_routes.h"
#include "widgets/popup_stage.h"

namespace zv {

QCoro::Task<bool> confirmSettings(QObject *context, QString body, QString title, QString cancelLabel,
                                  QString confirmLabel)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("body"), body);
    // An empty label is left out of the map, not passed as blank text, so the dialog keeps its
    // own.
    if (!cancelLabel.isEmpty())
        properties.insert(QStringLiteral("cancelLabel"), cancelLabel);
    if (!confirmLabel.isEmpty())
        properties.insert(QStringLiteral("confirmLabel"), confirmLabel);
    auto asking = askPopup(context, settingsPageUrl(QStringLiteral("SettingsConfirmDialog")), withRootNavigator(properties));
    co_return co_await std::move(asking);
}

} // namespace zv
