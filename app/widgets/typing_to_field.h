#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

class QQuickItem;

namespace zv {

// Typing on a control of a screen with a search field goes to that field, so a letter or a
// Backspace pressed on a chip is not lost and the next Return submits what was typed. Screens
// install it on the key listener around those controls:
//
//     Keys.onPressed: (event) => event.accepted =
//         TypingToField.forward(box, event.key, event.text, event.modifiers, event.isAutoRepeat)
//
// Keys that do not type (arrows, Return, Escape, shortcuts with Control, Alt or Meta) pass on.
// UI thread only.
class TypingToField : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // A printable character without Control, Alt or Meta (Shift and the keypad count), or
    // Backspace.
    static bool types(int key, const QString &text, Qt::KeyboardModifiers modifiers);

    // When the key types: gives `field` the focus, then the key, as if it had been pressed
    // there; true when the field took it.
    Q_INVOKABLE bool forward(QQuickItem *field, int key, const QString &text, int modifiers, bool autoRepeat) const;
};

} // namespace zv
