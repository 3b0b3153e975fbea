#include "features/player/player_entry_dialogs.h"

#include "core/navigation/navigator.h"
#include "core/async/ready_latch.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcEntryDialogs, "zv.player.entry")

const QUrl kLineLimitDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlayerLineLimitDialog.qml"));
const QUrl kSnackBarUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlayerSnackBar.qml"));

QQuickWindow *popupWindowOf(QObject *object)
{
    for (QObject *at = object; at; at = at->parent())
        if (auto *item = qobject_cast<QQuickItem *>(at))
            return item->window();
    return nullptr;
}

// Where a caller's popup goes: its own window and engine, else the root navigator's.
struct PopupStage
{
    QQuickWindow *window = nullptr;
    QQmlEngine *engine = nullptr;
};

PopupStage popupStageFor(QObject *context)
{
    for (QObject *candidate : {context, static_cast<QObject *>(Navigator::rootNavigator())}) {
        PopupStage stage{popupWindowOf(candidate), candidate ? qmlEngine(candidate) : nullptr};
        if (stage.window && stage.engine)
            return stage;
    }
    return {};
}

QObject *makePopup(const PopupStage &stage, const QUrl &url, QVariantMap properties)
{
    QQmlComponent component(stage.engine, url);
    properties.insert(QStringLiteral("parent"), QVariant::fromValue<QObject *>(stage.window->contentItem()));
    QObject *popup = component.createWithInitialProperties(properties);
    if (!popup) {
        qCWarning(lcEntryDialogs) << "cannot make" << url << component.errorString();
        return nullptr;
    }
    popup->setParent(stage.window->contentItem());
    QQmlEngine::setObjectOwnership(popup, QQmlEngine::CppOwnership);
    return popup;
}

struct LineLimitPending
{
    ReadyLatch latch;
    bool proceed = false;
};

// Lives as the dialog's child: the first answer wins, and a dialog that goes without one
// (its window closed, its caller gone) answers false.
class LineLimitReply : public QObject
{
    Q_OBJECT
public:
    LineLimitReply(QObject *dialog, std::shared_ptr<LineLimitPending> pending) : QObject(dialog), m_pending(std::move(pending)) {}
    ~LineLimitReply() override { m_pending->latch.open(); }

public Q_SLOTS:
    void take(bool proceed)
    {
        if (m_pending->latch.isOpen())
            return;
        m_pending->proceed = proceed;
        m_pending->latch.open();
        parent()->deleteLater();
    }

private:
    std::shared_ptr<LineLimitPending> m_pending;
};

} // namespace

QCoro::Task<bool> showLineLimitDialog(QObject *context, QString title, QString body)
{
    const PopupStage stage = popupStageFor(context);
    if (!stage.window) {
        qCWarning(lcEntryDialogs) << "no window to ask about the line in";
        co_return false;
    }
    QObject *dialog = makePopup(stage, kLineLimitDialogUrl,
                                {{QStringLiteral("title"), title},
                                 {QStringLiteral("body"), body},
                                 {QStringLiteral("navigator"), QVariant::fromValue<QObject *>(Navigator::rootNavigator())}});
    if (!dialog)
        co_return false;
    auto pending = std::make_shared<LineLimitPending>();
    auto *reply = new LineLimitReply(dialog, pending);
    QObject::connect(dialog, SIGNAL(answered(bool)), reply, SLOT(take(bool)));
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, &QObject::deleteLater);
    QMetaObject::invokeMethod(dialog, "open");
    auto waiting = pending->latch.wait();
    co_await waiting;
    const bool proceed = pending->proceed;
    co_return proceed;
}

void showPlayerSnack(QObject *context, QString text, std::chrono::milliseconds shownFor)
{
    const PopupStage stage = popupStageFor(context);
    if (!stage.window)
        return;
    QObject *snack = makePopup(stage, kSnackBarUrl,
                               {{QStringLiteral("text"), text}, {QStringLiteral("shownMs"), static_cast<int>(shownFor.count())}});
    if (!snack)
        return;
    QObject::connect(snack, SIGNAL(closed()), snack, SLOT(deleteLater()));
    QMetaObject::invokeMethod(snack, "open");
}

} // namespace zv

#include "player_entry_dialogs.moc"
