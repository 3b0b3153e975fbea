#include "support/fake_web_page_port.h"

namespace zv::test {

bool FakeWebPage::post(const QString &name, const QString &message) const
{
    const auto found = channels.constFind(name);
    if (portGone || found == channels.constEnd())
        return false;
    // A copy: the handler may remove its own channel.
    const WebPagePort::MessageHandler handler = *found;
    handler(message);
    return true;
}

bool FakeWebPage::navigate(const QUrl &url, WebPagePort::Request kind) const
{
    return !portGone && decider && decider(url, kind);
}

FakeWebPagePort::FakeWebPagePort(std::shared_ptr<FakeWebPage> page) : m_page(std::move(page)) {}

FakeWebPagePort::~FakeWebPagePort()
{
    m_page->portGone = true;
    m_page->channels.clear();
    m_page->decider = {};
    m_gone.open();
}

bool FakeWebPagePort::loadHtml(const QString &html, const QUrl &baseUrl)
{
    m_page->loads.append({html, baseUrl});
    return m_page->acceptsLoads;
}

void FakeWebPagePort::runScript(const QString &script)
{
    m_page->scripts.append(script);
}

QCoro::Task<std::optional<QString>> FakeWebPagePort::runScriptWithResult(const QString &script)
{
    m_page->scripts.append(script);
    if (m_page->answer) {
        if (std::optional<std::optional<QString>> given = m_page->answer(script))
            co_return *given;
    }
    // Silent: answers none once the page goes, as the real view does. The port may be gone
    // when this resumes, so nothing below touches it.
    auto going = m_gone.wait();
    co_await std::move(going);
    co_return std::nullopt;
}

void FakeWebPagePort::addChannel(const QString &name, MessageHandler onMessage)
{
    m_page->channels.insert(name, std::move(onMessage));
}

void FakeWebPagePort::removeChannel(const QString &name)
{
    m_page->channels.remove(name);
    m_page->removedChannels.append(name);
}

void FakeWebPagePort::setNavigationDecider(NavigationDecider decider)
{
    m_page->decider = std::move(decider);
}

} // namespace zv::test
