#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace zv {

// The colour and initials a channel gets when no logo is shown (channel avatars, live tiles).
class ChannelAvatarStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // A muted cyan-to-blue shade that depends only on the name.
    Q_INVOKABLE static QColor colorFor(const QString &name);
    // Up to two capital letters or digits; "?" when the name has none.
    Q_INVOKABLE static QString initialsOf(const QString &name);
};

} // namespace zv
