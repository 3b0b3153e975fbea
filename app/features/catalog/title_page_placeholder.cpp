/*
 * Pushes the "not available" page with the title as its property and suspends until the route has
 * ended, so a caller can await the closing.
 */
#include "features/catalog/title_page_placeholder.h"

#include "core/navigation/navigator.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcTitlePage, "zv.catalog.titlepage")

namespace zv {

namespace {

const QUrl kTitleNotAvailablePageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/TitleNotAvailablePage.qml"));

} // namespace

QCoro::Task<void> openTitleNotAvailablePage(QObject *context, QString title)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    // Without a root navigator the task logs a warning and completes without suspending.
    if (!navigator) {
        qCWarning(lcTitlePage) << "no root navigator to open a title page on";
        co_return;
    }
    NavRoute *route = navigator->push(QVariant(kTitleNotAvailablePageUrl), {{QStringLiteral("title"), title}});
    auto ending = route->ended();
    co_await std::move(ending);
}

} // namespace zv
