#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickWindow;

namespace zv {

// Where the focus goes back to once a popup, sheet or dialog has closed: the control that
// opened it. Taken as the popup opens, it is what held the focus then, and, when that sat in
// another popup, what that one gives the focus back to, for the case where the other has closed
// since (a sheet whose row opened a second sheet). A popup that opens while the focus went
// nowhere, because the one before it has just closed (a keyboard opened from another's close),
// takes that one's return. When an item has gone meanwhile (a list row whose channel the sheet
// hid), its nearest focus scope (the list) takes the focus instead. UI thread only.
struct FocusReturn
{
    QPointer<QQuickItem> direct;
    QPointer<QQuickItem> fallback;
    QPointer<QQuickItem> directScope;
    QPointer<QQuickItem> fallbackScope;

    // What a popup opening now over `window` gives the focus back to.
    static FocusReturn takeFor(QQuickWindow *window);
    // The first of them in `window` that can take the focus now; null when none can.
    QQuickItem *target(QQuickWindow *window) const;
};

// Whether the focus of `window` rests on nothing a user can act on: no item, the window's own
// root or the popup layer.
bool focusWentNowhere(QQuickWindow *window);

// Keeps a popup's visual item among the open ones while it lives, so that a popup opened from
// inside it finds its return.
class OpenPopupEntry
{
public:
    OpenPopupEntry(QQuickItem *popupItem, const FocusReturn &back);
    ~OpenPopupEntry();
    OpenPopupEntry(const OpenPopupEntry &) = delete;
    OpenPopupEntry &operator=(const OpenPopupEntry &) = delete;

    struct Entry;

private:
    std::shared_ptr<Entry> m_entry;
};

// After the frame, so that a popup or page a follow-up opens has taken the focus first: the
// focus goes back when it went nowhere, to a target that is on screen, on the current route and
// does not hold the focus already. A target that cannot take the focus yet is tried again in
// each of the next few turns.
void giveFocusBack(QQuickWindow *window, const FocusReturn &back);

// The visual item of a Popup (its content item's parent); null before it has one.
QQuickItem *popupItemOf(QObject *popup);

// The same for a Popup declared in QML, which no C++ opens:
//
//     Popup {
//         id: dialog
//         PopupFocusReturn { popup: dialog }
//     }
//
// takes the return when the popup is about to show and gives the focus back once it closed.
class PopupFocusReturn : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *popup READ popup WRITE setPopup NOTIFY popupChanged FINAL)

public:
    explicit PopupFocusReturn(QObject *parent = nullptr);
    ~PopupFocusReturn() override;

    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);

Q_SIGNALS:
    void popupChanged();

private Q_SLOTS:
    void aboutToShow();
    void closed();

private:
    QQuickWindow *windowOfPopup() const;

    QPointer<QObject> m_popup;
    FocusReturn m_back;
    std::unique_ptr<OpenPopupEntry> m_entry;
};

} // namespace zv
