#pragma once

#include "core/async/life_guard.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace zv {

class HiddenSetNotifier;
class ProviderContainer;
template<typename N>
class NotifierProvider;

// What the category and channel visibility pages share: their questions and texts.

// Asks a yes/no question of the user; true only for Confirm.
using VisibilityConfirm = std::function<QCoro::Task<bool>(QString body, QString title)>;
// Tells the user something and waits until the alert is closed.
using VisibilityAlert = std::function<QCoro::Task<void>(QString body, QString title)>;
// How many synced rows are taken already.
using SyncRowsInUse = std::function<QCoro::Task<int>()>;

// "12 selected. They will be hidden on this device …" (the desktop wording).
QString bulkHideBody(int selected);
// The too-many-channels alert's text, ending in "1001 selected · 1000 sync rows left".
QString syncBudgetAlertBody(int selected, int remaining);
// "3 hidden · tap to unhide all", or the long-press hint for none.
QString hiddenChannelsSubtitle(int hidden);
// "Error: " and the reason.
QString visibilityErrorText(const QString &reason);

// "Show selected": each id shown in turn, in selection order, through the page's container.
// False when the page or its container went before the last one.
QCoro::Task<bool> showEachInOrder(std::function<ProviderContainer *()> container,
                                  const NotifierProvider<HiddenSetNotifier> &set, QStringList ids,
                                  LifeCheck alive);

// The alert of the settings pages: the title, the body and an "OK" that has the focus, shown
// over `context`'s window. Completes when it has been closed, or at once when it cannot show.
QCoro::Task<void> showSettingsAlert(QObject *context, QString body, QString title);

} // namespace zv
