#pragma once

#include <QCoroTask>
#include <QString>

class QObject;

namespace zv {

// Pushes the "not available yet" page titled by the translation key on the root navigator;
// completes when it closes (at once without a root navigator). UI thread only.
QCoro::Task<void> openNotAvailablePage(QObject *context, QString titleKey);

} // namespace zv
