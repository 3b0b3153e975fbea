#pragma once

#include "data/sources/dns_sd_browser.h"

#include <QHostAddress>

#include <memory>

namespace zv {

class Clock;

struct MdnsBrowserOptions
{
    // Where the questions go: the mDNS group, or in tests a responder's own address, in which
    // case one socket asks it directly and only its answers are read.
    QHostAddress destination{QStringLiteral("224.0.0.251")};
    quint16 port = 5353;
    // Times the asking again; systemClock() when none.
    Clock *clock = nullptr;
};

// DNS-SD by our own one-shot mDNS queries (no daemon needed).
std::unique_ptr<DnsSdBrowser> makeMdnsBrowser(const QString &serviceType);
// The same with the destination and clock given.
std::unique_ptr<DnsSdBrowser> makeMdnsBrowserWith(const QString &serviceType, const MdnsBrowserOptions &options);

} // namespace zv
