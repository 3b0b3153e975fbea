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
    // The 31-bit hash of the name's UTF-16 code units that the colour, and a live tile's
    // motion, derive from; 0 for an empty name.
    static quint32 nameHash(const QString &name);
    // Up to two capital letters or digits; "?" when the name has none.
    Q_INVOKABLE static QString initialsOf(const QString &name);
};

} // namespace zv
