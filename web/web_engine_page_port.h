#pragma once

#include "player/web/web_page_port.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWebEngineProfile;
class QWebChannel;
class QWebEngineLoadingInfo;
class QWebEngineNavigationRequest;

namespace zv {

// The off-the-record profile every embedded page of this process shares: no cookies, cache or
// storage on disk. Made on first use, which is the first page (nothing starts Chromium before).
// Tests set their request interceptor on it. UI thread only.
QQuickWebEngineProfile *webPageProfile();

// A WebPagePort over a Qt WebEngine view (WebPageView.qml) made in `engine`. The view never
// keeps the keyboard focus: when a mouse button comes up with the focus inside it, the focus
// goes back to the item that had it before. The load loadHtml itself starts (WebEngine hands
// the text over as a data: address) is the program's, not the page's, so it is not put to the
// decider; everything after it is. Channels are
// published on the view's one QWebChannel; add them before loadHtml, since a page that has
// set up its channel client does not learn of objects published later. UI thread only.
class WebEnginePagePort final : public QObject, public WebPagePort
{
    Q_OBJECT
public:
    // Null when the view could not be made (the error is logged).
    static std::unique_ptr<WebEnginePagePort> create(QQmlEngine &engine);
    ~WebEnginePagePort() override;

    bool loadHtml(const QString &html, const QUrl &baseUrl) override;
    void runScript(const QString &script) override;
    QCoro::Task<std::optional<QString>> runScriptWithResult(const QString &script) override;
    void addChannel(const QString &name, MessageHandler onMessage) override;
    void removeChannel(const QString &name) override;
    void setNavigationDecider(NavigationDecider decider) override;
    QQuickItem *item() const override;

private:
    struct PendingScript;
    class ChannelObject;
    class FocusReturn;

    explicit WebEnginePagePort(QQuickItem *view);
    bool allows(const QUrl &url, Request kind) const;

private slots:
    void onNavigationRequested(QWebEngineNavigationRequest *request);
    void onNewWindowAsked(const QUrl &url);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onScriptAnswered(int token, const QVariant &result);

private:
    QPointer<QQuickItem> m_view;
    QWebChannel *m_channel = nullptr;
    QHash<QString, ChannelObject *> m_channels;
    NavigationDecider m_decider;
    std::unique_ptr<FocusReturn> m_focusReturn;
    // loadHtml's own main-frame load is still to come.
    bool m_ownLoadPending = false;
    int m_nextToken = 0;
    QHash<int, std::shared_ptr<PendingScript>> m_pending;
};

// Makes WebEnginePagePorts in `engine`; a port made after the engine went is null.
WebPagePortFactory webEnginePagePortFactory(QQmlEngine &engine);

} // namespace zv
