/*
 * Puts the hub's QML pages on the root navigator and decides which page a category leads to.
 * openHubCategory hands built-in news and sports to openVertical, and other categories to
 * pushHubCategoryScreen. Both screen functions meet in pushPage, which passes their values on as
 * page properties. The property keys must therefore match the names the QML pages declare.
 */
#include "features/hub/hub_pages.h"

#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "widgets/vertical_openers.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QVariantMap>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcHubPages, "zv.hub.pages")

const QUrl kCategoryScreenUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/HubCategoryScreen.qml"));
const QUrl kCollectionScreenUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/HubCollectionScreen.qml"));

// Without a root navigator it logs the page's file name and returns null, so callers must check
// the route before using it.
NavRoute *pushPage(const QUrl &page, const QVariantMap &properties)
{
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcHubPages) << "no root navigator to show" << page.fileName() << "on";
        return nullptr;
    }
    return navigator->push(QVariant(page), properties);
}

} // namespace

NavRoute *pushHubCategoryScreen(ProviderContainer &, const HubCat &category)
{
    return pushPage(kCategoryScreenUrl, {{QStringLiteral("category"), QVariant::fromValue(category)}});
}

NavRoute *openHubCategory(ProviderContainer &container, const HubCat &category)
{
    // builtIn is compared, not the slug; an empty optional equals neither value and falls through
    // to the category screen.
    if (category.builtIn == HubCategory::news)
        return openVertical(container, Vertical::newsHub);
    if (category.builtIn == HubCategory::sports)
        return openVertical(container, Vertical::sportsHub);
    return pushHubCategoryScreen(container, category);
}

NavRoute *pushHubCollectionScreen(ProviderContainer &, qint64 collectionId, const QString &title, int count)
{
    return pushPage(kCollectionScreenUrl, {{QStringLiteral("collectionId"), QVariant::fromValue(collectionId)},
                                           {QStringLiteral("title"), title},
                                           {QStringLiteral("count"), count}});
}

} // namespace zv
