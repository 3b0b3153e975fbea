/*
 * Shows a QML popup over a window and turns its answer into a coroutine result. A stage (window
 * and engine) is found first, the popup is made on it with a reply object as its child, and the
 * coroutine then waits on a latch shared with that reply. An answer opens the latch and so does
 * the popup's destruction, so the waiter wakes either way and can hand the focus back.
 */
#include "widgets/popup_stage.h"

#include "core/async/ready_latch.h"
#include "core/navigation/navigator.h"
#include "widgets/focus_return.h"

#include <QLoggingCategory>
#include <QPointer>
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
    // The nearest item up the parent chain decides, even when it is in no window; the walk then
    // ends with null.
    for (QObject *at = object; at; at = at->parent())
        if (auto *item = qobject_cast<QQuickItem *>(at))
            return item->window();
    return nullptr;
}

// Shared by the reply and the waiting coroutine, because the reply dies with the popup while the
// result may still be unread.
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
        // Stored before the latch opens, so that the woken waiter reads it. Deletion is deferred
        // because this slot runs inside the popup's own signal.
        m_pending->answer = answer;
        m_pending->latch.open();
        parent()->deleteLater();
    }

private:
    std::shared_ptr<PendingAnswer> m_pending;
};

} // namespace

PopupStage popupStageFor(QObject *context)
{
    // Window and engine must come from the same candidate; a context that has only one of them
    // gives way to the navigator.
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
    // The object parent deletes the popup along with the window's content, while C++ ownership
    // keeps the QML garbage collector off it.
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
    // Deleting the popup deletes its reply too, which opens the latch with the answer still false.
    if (context)
        QObject::connect(context, &QObject::destroyed, popup, &QObject::deleteLater);
    // The window may close while the popup is up.
    const QPointer<QQuickWindow> window = stage.window;
    const FocusReturn back = FocusReturn::takeFor(stage.window);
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
