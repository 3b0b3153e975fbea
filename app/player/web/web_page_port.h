#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

namespace zv {

// What the embedded video player's controller needs of a web page: the page text loaded with a
// base URL, scripts run in its main world with or without a result, channel objects the page
// posts text messages to, and one decision over every request that would take the page
// elsewhere. The real port is a Qt WebEngine view (web/); the logic tests use a fake. Deleting
// the port deletes the page and its view. UI thread only.
class WebPagePort
{
public:
    enum class Request { navigation, newWindow };
    // One text message the page posted on a channel object.
    using MessageHandler = std::function<void(const QString &message)>;
    // Whether the page may go to `url`; asked for main-frame and sub-frame navigations and for
    // new-window requests alike. A new window is never opened, whatever the answer.
    using NavigationDecider = std::function<bool(const QUrl &url, Request kind)>;

    virtual ~WebPagePort() = default;

    // Hands `html` over to be loaded with `baseUrl` as its address, so its scripts run in that
    // origin. False when it could not be handed over.
    virtual bool loadHtml(const QString &html, const QUrl &baseUrl) = 0;
    // Runs `script` in the page; its result is dropped.
    virtual void runScript(const QString &script) = 0;
    // Runs `script` and answers its result as text (a number in its shortest decimal form,
    // a text as it is); none when the script failed or the page went.
    virtual QCoro::Task<std::optional<QString>> runScriptWithResult(const QString &script) = 0;
    // Publishes an object named `name` to the page; each postMessage(text) it is sent reaches
    // `onMessage`, on the UI thread, in order.
    virtual void addChannel(const QString &name, MessageHandler onMessage) = 0;
    virtual void removeChannel(const QString &name) = 0;
    virtual void setNavigationDecider(NavigationDecider decider) = 0;
    // The view that shows the page, owned by the port; a screen places it in its box and never
    // deletes it. Null where there is no view.
    virtual QQuickItem *item() const = 0;
};

// Makes the port of one embedded player's page.
using WebPagePortFactory = std::function<std::unique_ptr<WebPagePort>()>;

} // namespace zv
