#pragma once

#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QObject;

namespace zv {

class ProviderContainer;

// How the PIN sheet is put in front of the user: true only when the PIN was verified.
using PinPromptPresenter = std::function<QCoro::Task<bool>(QObject *context, QString profileId, QString title)>;

// Opens PinSheet over the window of `context` (or the root navigator's). Tests answer here
// without a window.
extern const Provider<PinPromptPresenter> pinPromptPresenterProvider;

// Asks for the PIN of `profileId`; a sheet dismissed without a verified PIN answers false.
QCoro::Task<bool> showPinPrompt(QObject *context, ProviderContainer &container, QString profileId, QString title);

} // namespace zv
