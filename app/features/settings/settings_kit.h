#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The rules of the settings rows and page frame, shared by SettingsTile and SettingsScaffold.
namespace settings_kit {
// The pill's text: nothing for 0 or less, the digit up to 9, "9+" above.
QString badgeText(int count);
// A row without an action is a plain line: it never takes focus, autofocus or not.
bool tileFocusable(bool hasAction);
bool tileAutofocus(bool hasAction, bool autofocus);
// Only a positive offset scrolls the list when it is first laid out.
bool usesInitialOffset(double offset);
} // namespace settings_kit

// The kit's rules and the route table for QML.
class SettingsKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SettingsKit(QObject *parent = nullptr);

    Q_INVOKABLE QString badgeText(int count) const { return settings_kit::badgeText(count); }
    Q_INVOKABLE bool tileFocusable(bool hasAction) const { return settings_kit::tileFocusable(hasAction); }
    Q_INVOKABLE bool tileAutofocus(bool hasAction, bool autofocus) const
    {
        return settings_kit::tileAutofocus(hasAction, autofocus);
    }
    Q_INVOKABLE bool usesInitialOffset(double offset) const { return settings_kit::usesInitialOffset(offset); }

    // Opens the settings destination `route` from `from` (an item of the calling page): its
    // page on the root navigator, or its flow. Answers false for an unknown route.
    Q_INVOKABLE bool open(const QString &route, QObject *from);
    // The page a route shows; empty for a flow or an unknown route.
    Q_INVOKABLE QUrl pageOf(const QString &route) const;
};

} // namespace zv
