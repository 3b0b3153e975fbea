#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace zv {

// Version text and build number, fixed at build time.
class AppInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT FINAL)
    Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT FINAL)
    Q_PROPERTY(QString productName READ productName CONSTANT FINAL)
public:
    using QObject::QObject;

    static QString version();
    static QString buildNumber();
    static QString productName() { return QStringLiteral("ZelvoView Pro"); }
};

} // namespace zv
