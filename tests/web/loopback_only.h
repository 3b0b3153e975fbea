#pragma once

#include "web/web_engine_page_port.h"

#include <QMutex>
#include <QQuickWebEngineProfile>
#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>

#include <utility>

namespace zv::test {

// Every request a page makes passes here; one off loopback fails the test that made it, and
// is blocked so it never leaves the machine.
class LoopbackOnly final : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        const bool network = scheme == u"http" || scheme == u"https" || scheme == u"ws" || scheme == u"wss";
        const QString host = url.host();
        if (network && host != u"127.0.0.1" && host != u"localhost" && host != u"::1") {
            info.block(true);
            QMutexLocker lock(&m_mutex);
            m_offLoopback.append(url.toString());
        }
    }
    QStringList takeOffLoopback()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_offLoopback, {});
    }

private:
    QMutex m_mutex;
    QStringList m_offLoopback;
};

// The one interceptor of the shared profile: a profile has a single one, so every web test
// file uses this.
inline LoopbackOnly &loopbackOnly()
{
    static auto *interceptor = [] {
        auto *made = new LoopbackOnly;
        webPageProfile()->setUrlRequestInterceptor(made);
        return made;
    }();
    return *interceptor;
}

} // namespace zv::test
