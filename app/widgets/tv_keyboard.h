#pragma once

#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace zv {

// What a text entry asks of the keyboard.
struct TvKeyboardRequest
{
    QString text;
    QString hint;
    QString label;
    int maxLength = 0; // UTF-16 units; 0 means none
    bool numeric = false;
    bool obscure = false;
    bool startUppercase = false;
    // Told the whole text after every change.
    std::function<void(const QString &)> onChanged;
};

// The one way text entry opens the keyboard: the program's own panel (TvOnScreenKeyboard in a
// sheet from the bottom) while the own keyboard is switched on, otherwise a small dialog with an
// ordinary field that the computer's keyboard types into. Both are Popups on the window's
// overlay layer. From QML:
//
//     TvKeyboard.show(field, { text: field.text, hint: "Search", startUppercase: true,
//                              onChanged: (t) => field.text = t, onClosed: () => ... })
//
// The switch is read when the entry opens, not followed. While the sheet is open it takes Back
// (Escape, the Back key) for itself, so Back closes the keyboard and never the page under it.
// When it closes, the focus goes back to the item that held it before. UI thread only.
class TvKeyboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Options: text, hint, label, maxLength, numeric, obscure, startUppercase (values) and
    // onChanged(text), onClosed() (functions). The sheet, or null when `context` is not shown.
    Q_INVOKABLE QObject *show(QQuickItem *context, const QVariantMap &options);

    // Focuses `target` at the end of this turn of the event loop, trying again in each of the
    // next `budget` turns until it can take the focus, and once more a turn after it got it when
    // something else took the focus meanwhile. Gives up silently when the item goes away.
    Q_INVOKABLE void restoreFocus(QQuickItem *target, int budget = 3);

    static QObject *open(QQuickItem *context, const TvKeyboardRequest &request, std::function<void()> onClosed);
    static void restoreFocusAfterKeyboard(QQuickItem *target, int budget = 3);
};

// Completes when the panel or dialog has closed; the text came through request.onChanged.
// Completes at once when `context` is not shown.
QCoro::Task<void> showTvKeyboard(QQuickItem *context, TvKeyboardRequest request);

} // namespace zv
