#pragma once

#include "state/guide/guide_pane.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The key hints under a guide overlay: each pane's keys and what they do. They show only on a
// TV-style device; elsewhere only the status band shows.

struct GuideHint
{
    QString key;
    QString action;
    bool operator==(const GuideHint &) const = default;
};

QList<GuideHint> guideHintsFor(GuidePane pane);

// The table as QML reads it: GuideHintTable.rowsFor(pane) gives [{key, action}], empty off a
// TV-style device.
class GuideHintTable : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool showKeys READ showKeys CONSTANT FINAL)

public:
    using QObject::QObject;

    static bool showKeys();
    Q_INVOKABLE QVariantList rowsFor(int pane) const;
};

} // namespace zv
