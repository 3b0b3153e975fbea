#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The pane of a guide overlay that has the keys, in the order the overlay lays them out (the
// day tabs sit in the header). QML reads the values as GuidePanes.Channels and so on.
class GuidePanes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("GuidePanes only names the panes")

public:
    enum Pane { Categories, Channels, Programmes, Dates };
    Q_ENUM(Pane)
};

using GuidePane = GuidePanes::Pane;

} // namespace zv
