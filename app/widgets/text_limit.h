#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

namespace zv {

// Length limits of text fields. A limit counts UTF-16 code units, as the fields count
// characters, but a cut never splits a surrogate pair: a character that does not fit whole is
// left out whole, so a limited text may end one unit short of its limit. For QML:
//
//     onTextEdited: { const fitted = TextLimit.fitEdit(previous, text, maxLength); ... }
//
// A limit of 0 or less means none. Stateless; any thread.
class TextLimit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The longest start of `text` within `maxLength` that ends on a character boundary.
    Q_INVOKABLE static QString fit(const QString &text, int maxLength);
    // `text` followed by as much of `addition` as fits.
    Q_INVOKABLE static QString append(const QString &text, const QString &addition, int maxLength);

    struct Edit
    {
        QString text;
        int cursor = 0;
    };
    // An edit that turned `before` into `after` (typing, a paste over a selection), with what it
    // inserted cut so that the whole fits; the cursor goes behind the kept insertion. An edit
    // that fits, or that only removes, stays as it is.
    static Edit fitEdit(const QString &before, const QString &after, int maxLength);
    // The same for QML: { text, cursor }.
    Q_INVOKABLE static QVariantMap fitEditMap(const QString &before, const QString &after, int maxLength);
};

} // namespace zv
