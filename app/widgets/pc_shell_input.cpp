/*
 * Turns fullscreen keys, Back keys and the mouse back button into window and navigation actions.
 * The event filter takes fullscreen keys before any item sees them, and passes Back keys to
 * onBackKey only when the focus lies outside this item; otherwise they reach keyPressEvent if no
 * item inside accepts them. Keys and mouse both end in runBack, a coroutine that drops a text
 * field's focus, leaves fullscreen or pops the navigator.
 */
#include "widgets/pc_shell_input.h"

#include "core/shell/desktop_window.h"
#include "player/player_fullscreen.h"
#include "widgets/dpad_focus.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QMouseEvent>
#include <QQuickWindow>

namespace zv {

PcShellInput::PcShellInput(QQuickItem *parent) : QQuickItem(parent)
{
    setActiveFocusOnTab(false);
    // Host notifications must arrive from the first frame on.
    DesktopWindow::listen();
    // A parent given here was set before this class's itemChange could see it.
    m_windowSeat.watch(window());
}

PcShellInput::~PcShellInput() = default;

void PcShellInput::setNavigator(QObject *navigator)
{
    if (navigator == m_navigator)
        return;
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

bool PcShellInput::isPcBackKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Back;
}

bool PcShellInput::isPcFullscreenKey(int key, bool alt, bool control, bool meta)
{
    Q_UNUSED(alt)
    if (key == Qt::Key_F11)
        return true;
    // Both modifiers are needed, so plain F and Ctrl+F stay free for the page. It also makes Qt's
    // swapping of the two on macOS harmless.
    return key == Qt::Key_F && control && meta;
}

PcShellInput::KeyAnswer PcShellInput::fullscreenAnswer(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                                       bool autoRepeat)
{
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return KeyAnswer::Ignore;
    if (!isPcFullscreenKey(key, modifiers & Qt::AltModifier, modifiers & Qt::ControlModifier, modifiers & Qt::MetaModifier))
        return KeyAnswer::Ignore;
    // Holding the keys toggles once; the repeats and the release are swallowed.
    return type == QEvent::KeyPress && !autoRepeat ? KeyAnswer::Act : KeyAnswer::Swallow;
}

PcShellInput::KeyAnswer PcShellInput::backAnswer(QEvent::Type type, int key, bool autoRepeat)
{
    // Unlike with the fullscreen keys, a release is not claimed. Holding Escape goes back one
    // step, since the repeats are swallowed.
    if (type != QEvent::KeyPress || !isPcBackKey(key))
        return KeyAnswer::Ignore;
    return autoRepeat ? KeyAnswer::Swallow : KeyAnswer::Act;
}

void PcShellInput::itemChange(ItemChange change, const ItemChangeData &value)
{
    // The window changes with the scene, so the watch has to move along; value.window is null when
    // the item leaves its scene.
    if (change == ItemSceneChange)
        m_windowSeat.watch(value.window);
    QQuickItem::itemChange(change, value);
}

bool PcShellInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_windowSeat.window())
        return QQuickItem::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        // A ShortcutOverride is judged as a press so that accepting it keeps the key from being
        // taken as a shortcut. The toggle below still waits for the real KeyPress; acting on both
        // would switch fullscreen on and straight off again.
        const KeyAnswer answer = fullscreenAnswer(event->type() == QEvent::ShortcutOverride ? QEvent::KeyPress : event->type(),
                                                  key->key(), key->modifiers(), key->isAutoRepeat());
        if (answer != KeyAnswer::Ignore) {
            if (answer == KeyAnswer::Act && event->type() == QEvent::KeyPress) {
                const QString why = key->key() == Qt::Key_F11 ? QStringLiteral("F11") : QStringLiteral("Ctrl+Super+F");
                // Nothing awaits this task, so the second handler absorbs a failed toggle.
                DesktopWindow::toggleFullscreen(why).then([] {}, [](const std::exception &) {});
            }
            event->accept();
            return true;
        }
        // Keys that no item inside can see would otherwise never reach the Back handler.
        if (event->type() == QEvent::KeyPress) {
            QQuickItem *focused = m_windowSeat.window()->activeFocusItem();
            // With the focus inside, the key goes to the focused item first and may bubble up to
            // keyPressEvent; handling it here as well would take the key away from sheets and
            // fields.
            if (!focused || (focused != this && !isAncestorOf(focused)))
                return onBackKey(key);
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if ((mouse->buttons() & Qt::BackButton) && isVisible() && contains(mapFromScene(mouse->scenePosition())))
            back(QStringLiteral("mouse back"));
        // The press is not consumed, so items under the pointer still receive it.
        return false;
    }
    default:
        return false;
    }
}

namespace {

bool liesInPopup(const QQuickItem *item)
{
    // Matched by name because QQuickPopupItem is a private Qt class; inherits accepts its
    // subclasses too. A null item gives false.
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (at->inherits("QQuickPopupItem"))
            return true;
    return false;
}

} // namespace

void PcShellInput::keyPressEvent(QKeyEvent *event)
{
    if (!onBackKey(event))
        event->ignore();
}

bool PcShellInput::onBackKey(QKeyEvent *event)
{
    const KeyAnswer answer = backAnswer(event->type(), event->key(), event->isAutoRepeat());
    if (answer == KeyAnswer::Ignore)
        return false;
    // Act and Swallow both accept the event, but only Act navigates.
    if (answer == KeyAnswer::Act)
        back(QKeySequence(event->key()).toString());
    event->accept();
    return true;
}

void PcShellInput::back(const QString &source)
{
    runBack(source).then([] {}, [](const std::exception &) {});
}

bool PcShellInput::canPop() const
{
    // The depth counts the root page, so 1 means nothing to go back to. A navigator without that
    // property yields 0 and cannot pop either.
    return m_navigator && m_navigator->property("depth").toInt() > 1;
}

void PcShellInput::pop()
{
    if (!m_navigator)
        return;
    // The polite pop lets a page's own back handling refuse; a plain stack only pops.
    if (m_navigator->metaObject()->indexOfMethod("maybePop()") >= 0) {
        QMetaObject::invokeMethod(m_navigator, "maybePop");
        return;
    }
    // runBack also arrives here at depth 1 when the window is not fullscreen. A plain stack then
    // keeps its last page, whereas maybePop has been asked at any depth.
    if (canPop())
        QMetaObject::invokeMethod(m_navigator, "pop");
}

// source is taken by value because the coroutine can outlive its caller; a reference could dangle
// after the first suspension.
QCoro::Task<void> PcShellInput::runBack(QString source)
{
    // This item may be destroyed while the coroutine waits for the window, so after a co_await
    // only self tells whether it still exists.
    QPointer<PcShellInput> self(this);
    QQuickWindow *watched = m_windowSeat.window();
    QQuickItem *focused = watched ? watched->activeFocusItem() : nullptr;
    // A page's field gives the focus up first; a sheet or dialog closes on Back, field or not,
    // since a field that gave its focus up there would leave the keys with nowhere to go.
    if (focused && isInsideTextEditor(focused) && !liesInPopup(focused)) {
        // This uses up the Back: in a field on a page at depth 2, the first Escape drops the focus
        // and the second pops the page.
        focused->setFocus(false);
        co_return;
    }
    // Fullscreen is considered only where nothing can be popped; deeper pages pop at once and the
    // window stays as it is.
    if (!canPop()) {
        PlayerFullscreen::releaseStale(QStringLiteral("back (") + source + QStringLiteral(") on the shell"));
        auto asked = DesktopWindow::isFullscreen();
        const bool fullscreen = co_await asked;
        if (fullscreen) {
            auto leaving = DesktopWindow::setFullscreen(false, QStringLiteral("back on the shell"));
            co_await leaving;
            co_return;
        }
        if (!self)
            co_return;
    }
    self->pop();
}

} // namespace zv
