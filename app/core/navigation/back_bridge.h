#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

// Serves the embedded YouTube player's "zelvoview/ytplayer" channel: "back" pops the root
// navigator when it can (its top route may refuse); every other method is answered with
// nothing. The first BackBridge installs the handler for the life of the process.
class BackBridge : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    static inline const QString kChannel = QStringLiteral("zelvoview/ytplayer");

    explicit BackBridge(QObject *parent = nullptr);

    // Later calls do nothing.
    static void install();
};

} // namespace zv
