#include "widgets/typing_to_field.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace zv {

bool TypingToField::types(int key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key == Qt::Key_Backspace)
        return true;
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

bool TypingToField::forward(QQuickItem *field, int key, const QString &text, int modifiers, bool autoRepeat) const
{
    const auto mods = Qt::KeyboardModifiers(modifiers);
    if (!field || !field->isVisible() || !field->isEnabled() || !types(key, text, mods))
        return false;
    field->forceActiveFocus(Qt::OtherFocusReason);
    // To what holds the focus now, so a field wrapped in a scope or a frame gets it inside; and
    // as a key, so the field's own handling (cursor, selection, its edited signal) applies.
    QQuickItem *target = field->window() ? field->window()->activeFocusItem() : nullptr;
    if (!target || (target != field && !field->isAncestorOf(target)))
        return false;
    QKeyEvent press(QEvent::KeyPress, key, mods, text, autoRepeat);
    QCoreApplication::sendEvent(target, &press);
    return true;
}

} // namespace zv
