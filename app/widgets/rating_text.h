#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace zv {

// Whether a provider's rating text is worth a rating chip.
class RatingText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // False for nothing, blank text and numbers that are not above 0; a grade such as PG, or
    // any text that is not a number, is a real rating.
    Q_INVOKABLE static bool hasRealRating(const QString &rating);
};

} // namespace zv
