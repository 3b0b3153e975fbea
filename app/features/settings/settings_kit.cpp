/*
 * Turns a route name into navigation: the name is looked up in the route table, and the entry
 * either runs its flow with the caller's container or is pushed as a page on the root navigator.
 * The rules for badge, focus and scroll offset are pure functions that the QML singleton forwards
 * to.
 */
#include "features/settings/settings_kit.h"

#include "core/navigation/navigator.h"
#include "core/reactive/qml_container_link.h"
#include "features/settings/settings_routes.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettingsKit, "zv.settings")

namespace zv {

namespace settings_kit {

QString badgeText(int count)
{
    if (count <= 0)
        return {};
    if (count > 9)
        return QStringLiteral("9+");
    return QString::number(count);
}

bool tileFocusable(bool hasAction)
{
    return hasAction;
}

bool tileAutofocus(bool hasAction, bool autofocus)
{
    return hasAction && autofocus;
}

bool usesInitialOffset(double offset)
{
    return offset > 0;
}

} // namespace settings_kit

SettingsKit::SettingsKit(QObject *parent)
    : QObject(parent)
{
}

bool SettingsKit::open(const QString &route, QObject *from)
{
    const std::optional<SettingsRoute> target = settingsRoute(route);
    if (!target) {
        qCWarning(lcSettingsKit) << "no settings route" << route;
        return false;
    }
    // Tested before the page because the table's flow entries carry an empty URL, which must not
    // be pushed. A `from` without a container answers false too.
    if (target->flow) {
        ProviderContainer *container = QmlContainerLink::containerOf(from);
        if (!container)
            return false;
        target->flow(from, *container);
        return true;
    }
    Navigator *nav = Navigator::rootNavigator();
    if (!nav)
        return false;
    nav->push(target->page, target->properties);
    return true;
}

QUrl SettingsKit::pageOf(const QString &route) const
{
    const std::optional<SettingsRoute> target = settingsRoute(route);
    return target && !target->flow ? target->page : QUrl();
}

} // namespace zv
