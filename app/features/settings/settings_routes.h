#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// What a settings row opens: a page (a QML file of the module) or a flow run in place.
using SettingsFlow = std::function<void(QObject *context, ProviderContainer &container)>;
struct SettingsRoute
{
    QUrl page;
    SettingsFlow flow;
    // Handed to the page as it is made.
    QVariantMap properties;
};

// Every destination of the settings tree by name, in one table (settings_routes.cpp).
std::optional<SettingsRoute> settingsRoute(const QString &name);

// The module's URL of a QML file by its bare name ("LanguageScreen").
QUrl settingsPageUrl(const QString &component);

} // namespace zv
