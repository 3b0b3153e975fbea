/*
 * Remembers which item held the focus when a popup opened and restores it after the popup closes.
 * takeFor records the return, OpenPopupEntry lists the popup while it is open, and giveFocusBack
 * queues a pending return that carryOut completes from zero timers. The lists of open popups and
 * pending returns are shared by all windows, and takeFor reads both so that nested or back-to-back
 * popups inherit a usable return.
 */
#include "widgets/focus_return.h"

#include "core/navigation/navigator.h"
#include "widgets/dpad_focus.h"

#include <QList>
#include <QQuickWindow>
#include <QTimer>

namespace zv {

struct OpenPopupEntry::Entry
{
    QPointer<QQuickItem> item;
    FocusReturn back;
};

namespace {

// Turns a return waits for its target to be able to take the focus.
constexpr int kReturnTurns = 3;

// Every popup that is open, oldest first. An entry whose popup has gone is skipped.
QList<std::shared_ptr<OpenPopupEntry::Entry>> &openPopups()
{
    static QList<std::shared_ptr<OpenPopupEntry::Entry>> open;
    return open;
}

// taken is set when a newly opened popup claims this return; carryOut then drops it instead of
// moving the focus.
struct PendingReturn
{
    QPointer<QQuickWindow> window;
    FocusReturn back;
    bool taken = false;
};

// Returns given but not yet carried out, oldest first.
QList<std::shared_ptr<PendingReturn>> &pendingReturns()
{
    static QList<std::shared_ptr<PendingReturn>> pending;
    return pending;
}

// Starts at the parent and stops before the content item, so null means that no scope lies between
// the item and the window's root.
QQuickItem *nearestFocusScope(QQuickItem *item)
{
    if (!item || !item->window())
        return nullptr;
    for (QQuickItem *at = item->parentItem(); at && at != item->window()->contentItem(); at = at->parentItem())
        if (at->isFocusScope())
            return at;
    return nullptr;
}

FocusReturn inherited(const FocusReturn &from)
{
    // The fallback fills both slots. It differs from direct only when the opener sat in another
    // popup, and then it is what that popup returns to.
    return {from.fallback, from.fallback, from.fallbackScope, from.fallbackScope};
}

bool onCurrentRoute(QQuickItem *item)
{
    Navigator *root = Navigator::rootNavigator();
    if (!root)
        return true;
    NavRoute *route = root->routeOf(item);
    // An item that belongs to no route passes; one on a route that is not current must not pull
    // the focus to a page the user has left.
    return !route || route == root->currentRoute();
}

void carryOut(std::shared_ptr<PendingReturn> pending, int turnsLeft)
{
    QTimer::singleShot(0, [pending, turnsLeft] {
        const QPointer<QQuickWindow> window = pending->window;
        // Checked again in each turn, as a popup may have claimed the return or something else may
        // have taken the focus meanwhile.
        if (pending->taken || !window || !focusWentNowhere(window)) {
            pendingReturns().removeOne(pending);
            return;
        }
        QQuickItem *target = pending->back.target(window);
        // Starting from 3, the target is looked up at 3, 2, 1 and 0 turns left: four attempts at
        // most before the return is dropped.
        if (!target && turnsLeft > 0) {
            carryOut(pending, turnsLeft - 1);
            return;
        }
        pendingReturns().removeOne(pending);
        if (target && !target->hasActiveFocus() && onCurrentRoute(target))
            target->forceActiveFocus();
    });
}

} // namespace

bool focusWentNowhere(QQuickWindow *window)
{
    QQuickItem *now = window->activeFocusItem();
    // now is not null past the first test, so a content item without a parent cannot match by
    // accident.
    return !now || now == window->contentItem() || now == window->contentItem()->parentItem() || now->inherits("QQuickOverlay");
}

FocusReturn FocusReturn::takeFor(QQuickWindow *window)
{
    FocusReturn out;
    if (!window)
        return out;
    if (focusWentNowhere(window)) {
        // A popup that is still closing, or has just closed, let the focus go as this one opens:
        // its return stands.
        for (auto it = openPopups().crbegin(); it != openPopups().crend(); ++it)
            if ((*it)->item && (*it)->item->window() == window)
                return inherited((*it)->back);
        // Newest first, like the open popups. Claiming the entry keeps its timer from taking the
        // focus away from the popup now opening.
        for (auto it = pendingReturns().crbegin(); it != pendingReturns().crend(); ++it) {
            if ((*it)->window == window && !(*it)->taken) {
                (*it)->taken = true;
                return (*it)->back;
            }
        }
        return out;
    }
    out.direct = window->activeFocusItem();
    out.fallback = out.direct;
    out.directScope = nearestFocusScope(out.direct);
    out.fallbackScope = out.directScope;
    // Finds the innermost open popup around the opener. If button B opens a sheet and its row R
    // opens a second one, the second gets direct R and fallback B, so B is still there once the
    // first sheet has closed.
    for (QQuickItem *at = out.direct; at; at = at->parentItem()) {
        for (const auto &open : std::as_const(openPopups())) {
            if (open->item == at) {
                out.fallback = open->back.fallback;
                out.fallbackScope = open->back.fallbackScope;
                return out;
            }
        }
    }
    return out;
}

QQuickItem *FocusReturn::target(QQuickWindow *window) const
{
    // Order is preference: both items come before both scopes, so a scope is used only when
    // neither item can take the focus.
    for (const QPointer<QQuickItem> &item : {direct, fallback, directScope, fallbackScope})
        if (item && item->window() == window && canTakeFocus(item))
            return item;
    return nullptr;
}

OpenPopupEntry::OpenPopupEntry(QQuickItem *popupItem, const FocusReturn &back)
    : m_entry(std::make_shared<Entry>(Entry{popupItem, back}))
{
    openPopups().append(m_entry);
}

OpenPopupEntry::~OpenPopupEntry()
{
    openPopups().removeOne(m_entry);
}

void giveFocusBack(QQuickWindow *window, const FocusReturn &back)
{
    if (!window)
        return;
    auto pending = std::make_shared<PendingReturn>(PendingReturn{window, back});
    pendingReturns().append(pending);
    carryOut(pending, kReturnTurns);
}

QQuickItem *popupItemOf(QObject *popup)
{
    auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

PopupFocusReturn::PopupFocusReturn(QObject *parent) : QObject(parent) {}

PopupFocusReturn::~PopupFocusReturn() = default;

void PopupFocusReturn::setPopup(QObject *popup)
{
    if (m_popup == popup)
        return;
    if (m_popup)
        disconnect(m_popup, nullptr, this, nullptr);
    m_popup = popup;
    if (m_popup) {
        // Connected by name because the popup is known only as a QObject; the signal names are
        // resolved at run time.
        connect(m_popup, SIGNAL(aboutToShow()), this, SLOT(aboutToShow()));
        connect(m_popup, SIGNAL(closed()), this, SLOT(closed()));
    }
    Q_EMIT popupChanged();
}

QQuickWindow *PopupFocusReturn::windowOfPopup() const
{
    auto *parentItem = m_popup ? m_popup->property("parent").value<QQuickItem *>() : nullptr;
    return parentItem ? parentItem->window() : nullptr;
}

void PopupFocusReturn::aboutToShow()
{
    QQuickWindow *window = windowOfPopup();
    // Taken before the popup is listed; otherwise takeFor could find this popup's own entry and
    // inherit from it.
    m_back = FocusReturn::takeFor(window);
    m_entry.reset();
    if (QQuickItem *item = popupItemOf(m_popup))
        m_entry = std::make_unique<OpenPopupEntry>(item, m_back);
}

void PopupFocusReturn::closed()
{
    // Unlisted first, so that a popup opening next finds the pending return rather than an entry
    // for one that has closed.
    m_entry.reset();
    giveFocusBack(windowOfPopup(), m_back);
}

} // namespace zv
