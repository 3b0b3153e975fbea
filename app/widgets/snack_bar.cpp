/*
 * Puts a short notice over the caller's window: it finds the stage, builds the popup from QML,
 * closes the window's former notice and opens the new one. A table keyed by window links one call
 * to the next, and a notice deletes itself once closed.
 */
#include "widgets/snack_bar.h"

#include "widgets/popup_stage.h"

#include <QHash>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>

namespace zv {

namespace {

const QUrl kSnackBarUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlayerSnackBar.qml"));

// The notice each window shows: a new one takes its place rather than stacking over it.
QHash<QQuickWindow *, QPointer<QObject>> &shownSnacks()
{
    static QHash<QQuickWindow *, QPointer<QObject>> shown;
    return shown;
}

} // namespace

void showPlayerSnack(QObject *context, QString text, std::chrono::milliseconds shownFor)
{
    const PopupStage stage = popupStageFor(context);
    if (!stage.window)
        return;
    QObject *snack = makePopup(stage, kSnackBarUrl,
                               {{QStringLiteral("text"), text}, {QStringLiteral("shownMs"), static_cast<int>(shownFor.count())}});
    // A failed build ends here, before the table is touched, so the former notice stays up.
    if (!snack)
        return;
    QObject::connect(snack, SIGNAL(closed()), snack, SLOT(deleteLater()));
    // The QPointer is null once the former notice has deleted itself, and then there is nothing to
    // close.
    if (QObject *before = shownSnacks().value(stage.window))
        QMetaObject::invokeMethod(before, "close");
    shownSnacks().insert(stage.window, snack);
    QMetaObject::invokeMethod(snack, "open");
}

const Provider<PlayerSnack> playerSnackProvider =
    Provider<PlayerSnack>([](Ref &) -> PlayerSnack { return showPlayerSnack; }).named("playerSnackProvider");

} // namespace zv
