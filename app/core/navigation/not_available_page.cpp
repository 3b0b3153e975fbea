/*
 * Pushes a fixed QML page with the title key as its property; the awaiting form does so on the
 * root navigator and finishes once that route has ended.
 */
#include "core/navigation/not_available_page.h"

#include "core/navigation/navigator.h"

#include <QLoggingCategory>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcNotAvailable, "zv.navigation.not_available")

const QUrl kNotAvailablePageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/NotAvailablePage.qml"));

} // namespace

NavRoute *pushNotAvailablePage(Navigator &navigator, const QString &titleKey)
{
    return navigator.push(QVariant(kNotAvailablePageUrl), {{QStringLiteral("titleKey"), titleKey}});
}

QCoro::Task<void> openNotAvailablePage(QObject *context, QString titleKey)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcNotAvailable) << "no root navigator to show" << titleKey << "on";
        co_return;
    }
    NavRoute *route = pushNotAvailablePage(*navigator, titleKey);
    // The route may be deleted during this wait, so nothing after it touches the route.
    auto ending = route->ended();
    co_await std::move(ending);
}

} // namespace zv
