#pragma once

#include "data/sources/dns_sd_browser.h"

#include <memory>

namespace zv {

// DNS-SD by our own one-shot mDNS queries (no daemon needed).
std::unique_ptr<DnsSdBrowser> makeMdnsBrowser(const QString &serviceType);

} // namespace zv
