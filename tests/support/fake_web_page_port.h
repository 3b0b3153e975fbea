#pragma once

#include "core/async/ready_latch.h"
#include "player/web/web_page_port.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>

namespace zv::test {

// What a test sees of and does to the page behind a FakeWebPagePort. It outlives the port, so
// a test can look at it after the controller let the port go.
struct FakeWebPage
{
    // Every script handed over, with or without a result, in order.
    QStringList scripts;
    QList<QPair<QString, QUrl>> loads;
    QStringList removedChannels;
    QHash<QString, WebPagePort::MessageHandler> channels;
    WebPagePort::NavigationDecider decider;
    // The result of a script run with one; none for a failed script. Unset: the page stays
    // silent until the port goes, then answers none.
    std::function<std::optional<std::optional<QString>>(const QString &script)> answer;
    bool acceptsLoads = true;
    bool portGone = false;
    QQuickItem *item = nullptr;

    // Posts `message` on the channel `name` as the page's script would; false when there is none.
    bool post(const QString &name, const QString &message) const;
    // Asks the decider as the view would before going to `url`.
    bool navigate(const QUrl &url, WebPagePort::Request kind = WebPagePort::Request::navigation) const;
    int countOf(const QString &script) const { return int(scripts.count(script)); }
};

class FakeWebPagePort final : public WebPagePort
{
public:
    explicit FakeWebPagePort(std::shared_ptr<FakeWebPage> page);
    ~FakeWebPagePort() override;

    bool loadHtml(const QString &html, const QUrl &baseUrl) override;
    void runScript(const QString &script) override;
    QCoro::Task<std::optional<QString>> runScriptWithResult(const QString &script) override;
    void addChannel(const QString &name, MessageHandler onMessage) override;
    void removeChannel(const QString &name) override;
    void setNavigationDecider(NavigationDecider decider) override;
    QQuickItem *item() const override { return m_page->item; }

private:
    std::shared_ptr<FakeWebPage> m_page;
    ReadyLatch m_gone;
};

} // namespace zv::test
