#pragma once

#include <QCoroTask>
#include <QUrl>
#include <QVariantMap>

class QObject;
class QQmlEngine;
class QQuickWindow;

namespace zv {

// Popups that C++ shows over the window of the calling screen (or, for a caller without a
// window of its own, the root navigator's). UI thread only.
struct PopupStage
{
    QQuickWindow *window = nullptr;
    QQmlEngine *engine = nullptr;
};

PopupStage popupStageFor(QObject *context);

// The component at `url` made over the stage's window, owned by its content item; null (and a
// warning) when it cannot be made.
QObject *makePopup(const PopupStage &stage, const QUrl &url, QVariantMap properties);

// `properties` with the root navigator as "navigator", for the popups that register with it
// so that Back closes them.
QVariantMap withRootNavigator(QVariantMap properties = {});

// Opens the popup at `url`, which emits `answered(bool)` once, and waits for that answer. The
// window closing, the popup going without an answer or `context` going away all answer false.
// When the focus has gone nowhere once it answered, it goes back to what held it when the
// popup opened, or, when that has gone with another popup, to where that popup was opened from.
QCoro::Task<bool> askPopup(QObject *context, QUrl url, QVariantMap properties);

} // namespace zv
