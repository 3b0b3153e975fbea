#pragma once

#include <QCoroTask>
#include <QString>

class QObject;

namespace zv {

class Navigator;
class NavRoute;

// Pushes the "not available yet" page titled by the translation key on the root navigator;
// completes when it closes (at once without a root navigator). UI thread only.
QCoro::Task<void> openNotAvailablePage(QObject *context, QString titleKey);

// The same page pushed on `navigator`, for callers that hold the route while it shows. A text
// that is no translation key shows as it stands.
NavRoute *pushNotAvailablePage(Navigator &navigator, const QString &titleKey);

} // namespace zv
