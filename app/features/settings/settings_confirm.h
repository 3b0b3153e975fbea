#pragma once

#include <QCoroTask>
#include <QString>

class QObject;

namespace zv {

// The confirmation dialog of every settings page: the title, the body, "Cancel" (focused first)
// and "Confirm" in the danger colour. True only when Confirm was pressed; Back, Escape, a press
// outside or `context` going away answer false. Other button texts replace "Cancel" and
// "Confirm" when given.
QCoro::Task<bool> confirmSettings(QObject *context, QString body, QString title, QString cancelLabel = {},
                                  QString confirmLabel = {});

} // namespace zv
