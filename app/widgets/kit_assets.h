#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

namespace zv {

// Where the pictures the kit names by asset path ("assets/logo.png") are looked up. None ship
// yet, so every picture falls back to what its piece draws instead.
class KitAssets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The resource URL of an asset path; empty when no such picture is bundled.
    Q_INVOKABLE static QUrl url(const QString &assetPath);
    // The backdrop picture of a live banner kind ("sport", "news", …); unknown kinds get the
    // general picture.
    Q_INVOKABLE static QString liveBannerPicture(const QString &category);
};

} // namespace zv
