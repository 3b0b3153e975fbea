#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

namespace zv {

// For views that draw a remote picture with a plain Image and a fallback of their own (channel
// avatars, logo tiles): the artwork loader's source for an address, so the picture comes
// through the one loader and its caches. One try, no retries; that is Artwork's business.
class ArtworkSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // "image://artwork/net/…" for `url` decoded at `decodeWidth`; empty (nothing to load, the
    // view's fallback shows) when the address is not http or https or is dead.
    Q_INVOKABLE static QUrl forUrl(const QString &url, int decodeWidth);
};

} // namespace zv
