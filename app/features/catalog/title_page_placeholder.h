#pragma once

#include <QCoroTask>
#include <QString>

class QObject;

namespace zv {

// Stands for a film's or series' detail page until that page exists: pushes a page on the root
// navigator that names the title and says it is not available yet. Completes when the page
// has been closed (at once when there is no root navigator).
QCoro::Task<void> openTitleNotAvailablePage(QObject *context, QString title);

} // namespace zv
