#include "widgets/popup_stage.h"

#include "core/async/ready_latch.h"
#include "core/navigation/navigator.h"

#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <optional>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcPopups, "zv.widgets.popup")

QQuickWindow *popupWindowOf(QObject *object)
{
    for (QObject *at = object; at; at = at->parent())
        if (auto *item = qobject_cast<QQuickItem *>(at))
            return item->window();
    return nullptr;
}

struct PendingAnswer
{
    ReadyLatch latch;
    bool answer = false;
};

// Lives as the popup's child: the first answer wins, and a popup that goes without one
// answers false.
class PopupReply : public QObject
{
    Q_OBJECT
public:
    PopupReply(QObject *popup, std::shared_ptr<PendingAnswer> pending) : QObject(popup), m_pending(std::move(pending)) {}
    ~PopupReply() override { m_pending->latch.open(); }

public Q_SLOTS:
    void take(bool answer)
    {
        if (m_pending->latch.isOpen())
            return;
        m_pending->answer = answer;
        m_pending->latch.open();
        parent()->deleteLater();
    }

private:
    std::shared_ptr<PendingAnswer> m_pending;
};

// Where the focus goes back to when a popup has closed: what held it when the popup opened,
// and, when that sat in another popup, what that popup would give it back to, for the case
// where the other popup has closed since (a sheet whose row opened a second sheet). When such
// an item has gone meanwhile (a list row whose channel the sheet hid), its nearest focus scope
// (the list) takes the focus instead.
struct FocusReturn
{
    QPointer<QQuickItem> direct;
    QPointer<QQuickItem> fallback;
    QPointer<QQuickItem> directScope;
    QPointer<QQuickItem> fallbackScope;
};

QQuickItem *nearestFocusScope(QQuickItem *item)
{
    if (!item || !item->window())
        return nullptr;
    for (QQuickItem *at = item->parentItem(); at && at != item->window()->contentItem(); at = at->parentItem())
        if (at->isFocusScope())
            return at;
    return nullptr;
}

struct OpenPopup
{
    QPointer<QQuickItem> item; // the popup's visual item
    FocusReturn back;
};

// Every popup askPopup has open, oldest first. An entry whose popup has gone is skipped and
// goes with its askPopup's frame.
QList<std::shared_ptr<OpenPopup>> &openPopups()
{
    static QList<std::shared_ptr<OpenPopup>> open;
    return open;
}

// Keeps a popup among the open ones for the life of the asking frame, however it ends.
class OpenPopupEntry
{
public:
    OpenPopupEntry(QQuickItem *item, FocusReturn back) : m_entry(std::make_shared<OpenPopup>(OpenPopup{item, back}))
    {
        openPopups().append(m_entry);
    }
    ~OpenPopupEntry() { openPopups().removeOne(m_entry); }
    OpenPopupEntry(const OpenPopupEntry &) = delete;
    OpenPopupEntry &operator=(const OpenPopupEntry &) = delete;

private:
    std::shared_ptr<OpenPopup> m_entry;
};

QQuickItem *popupItemOf(QObject *popup)
{
    auto *content = popup->property("contentItem").value<QQuickItem *>();
    return content ? content->parentItem() : nullptr;
}

bool focusWentNowhere(QQuickWindow *window)
{
    QQuickItem *now = window->activeFocusItem();
    return !now || now == window->contentItem() || now == window->contentItem()->parentItem()
        || now->inherits("QQuickOverlay");
}

FocusReturn focusReturnFor(QQuickWindow *window)
{
    FocusReturn out;
    if (focusWentNowhere(window)) {
        // A sheet that is still closing let the focus go as its follow-up opens: that one's
        // target stands.
        for (auto it = openPopups().crbegin(); it != openPopups().crend(); ++it) {
            if ((*it)->item && (*it)->item->window() == window) {
                out.direct = (*it)->back.fallback;
                out.fallback = (*it)->back.fallback;
                out.directScope = (*it)->back.fallbackScope;
                out.fallbackScope = (*it)->back.fallbackScope;
                break;
            }
        }
        return out;
    }
    out.direct = window->activeFocusItem();
    out.fallback = out.direct;
    out.directScope = nearestFocusScope(out.direct);
    out.fallbackScope = out.directScope;
    for (QQuickItem *at = out.direct; at; at = at->parentItem()) {
        for (const std::shared_ptr<OpenPopup> &open : std::as_const(openPopups())) {
            if (open->item == at) {
                out.fallback = open->back.fallback;
                out.fallbackScope = open->back.fallbackScope;
                return out;
            }
        }
    }
    return out;
}

// After the frame, so a popup or page that a follow-up opens has taken the focus first.
void giveFocusBack(QPointer<QQuickWindow> window, FocusReturn back)
{
    QTimer::singleShot(0, [window, back] {
        if (!window || !focusWentNowhere(window))
            return;
        for (const QPointer<QQuickItem> &item : {back.direct, back.fallback, back.directScope, back.fallbackScope}) {
            if (item && item->window() == window && item->isVisible() && item->isEnabled()) {
                item->forceActiveFocus();
                return;
            }
        }
    });
}

} // namespace

PopupStage popupStageFor(QObject *context)
{
    for (QObject *candidate : {context, static_cast<QObject *>(Navigator::rootNavigator())}) {
        PopupStage stage{popupWindowOf(candidate), candidate ? qmlEngine(candidate) : nullptr};
        if (stage.window && stage.engine)
            return stage;
    }
    return {};
}

QVariantMap withRootNavigator(QVariantMap properties)
{
    properties.insert(QStringLiteral("navigator"), QVariant::fromValue<QObject *>(Navigator::rootNavigator()));
    return properties;
}

QObject *makePopup(const PopupStage &stage, const QUrl &url, QVariantMap properties)
{
    QQmlComponent component(stage.engine, url);
    properties.insert(QStringLiteral("parent"), QVariant::fromValue<QObject *>(stage.window->contentItem()));
    QObject *popup = component.createWithInitialProperties(properties);
    if (!popup) {
        qCWarning(lcPopups) << "cannot make" << url << component.errorString();
        return nullptr;
    }
    popup->setParent(stage.window->contentItem());
    QQmlEngine::setObjectOwnership(popup, QQmlEngine::CppOwnership);
    return popup;
}

QCoro::Task<bool> askPopup(QObject *context, QUrl url, QVariantMap properties)
{
    const PopupStage stage = popupStageFor(context);
    if (!stage.window) {
        qCWarning(lcPopups) << "no window to show" << url << "over";
        co_return false;
    }
    QObject *popup = makePopup(stage, url, std::move(properties));
    if (!popup)
        co_return false;
    auto pending = std::make_shared<PendingAnswer>();
    auto *reply = new PopupReply(popup, pending);
    QObject::connect(popup, SIGNAL(answered(bool)), reply, SLOT(take(bool)));
    if (context)
        QObject::connect(context, &QObject::destroyed, popup, &QObject::deleteLater);
    // The window may close while the popup is up.
    const QPointer<QQuickWindow> window = stage.window;
    const FocusReturn back = focusReturnFor(stage.window);
    std::optional<OpenPopupEntry> entry;
    if (QQuickItem *popupItem = popupItemOf(popup))
        entry.emplace(popupItem, back);
    QMetaObject::invokeMethod(popup, "open");
    auto waiting = pending->latch.wait();
    co_await waiting;
    entry.reset();
    giveFocusBack(window, back);
    const bool answer = pending->answer;
    co_return answer;
}

} // namespace zv

#include "popup_stage.moc"
