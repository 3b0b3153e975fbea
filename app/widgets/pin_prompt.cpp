/*
 * Routes a PIN question through a replaceable provider: showPinPrompt reads the presenter from the
 * container and awaits it, and the default presenter opens the sheet through askPopup and hands
 * its bool answer back.
 */
#include "widgets/pin_prompt.h"

#include "core/reactive/provider_container.h"
#include "widgets/popup_stage.h"

namespace zv {

namespace {

const QUrl kPinSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PinSheet.qml"));

QCoro::Task<bool> presentPinSheet(QObject *context, QString profileId, QString title)
{
    // With the root navigator, so that Back closes the sheet rather than the page under it.
    auto asking = askPopup(context, kPinSheetUrl,
                           withRootNavigator({{QStringLiteral("profileId"), profileId}, {QStringLiteral("title"), title}}));
    const bool verified = co_await std::move(asking);
    co_return verified;
}

} // namespace

const Provider<PinPromptPresenter> pinPromptPresenterProvider =
    Provider<PinPromptPresenter>([](Ref &) { return PinPromptPresenter(&presentPinSheet); }).named("pinPromptPresenterProvider");

QCoro::Task<bool> showPinPrompt(QObject *context, ProviderContainer &container, QString profileId, QString title)
{
    // A local copy of the presenter stays in the coroutine frame, so it remains callable across
    // the suspension below whatever happens to the provider meanwhile.
    const PinPromptPresenter present = container.read(pinPromptPresenterProvider);
    auto asking = present(context, std::move(profileId), std::move(title));
    const bool verified = co_await std::move(asking);
    co_return verified;
}

} // namespace zv
