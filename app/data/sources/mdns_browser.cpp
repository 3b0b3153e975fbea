#include "data/sources/mdns_browser.h"

namespace zv {

namespace {

class NoBrowser final : public DnsSdBrowser
{
public:
    void initialise() override {}
    void startBrowsing() override {}
    void stopBrowsing() override {}
    void resolve(const DnsSdService &) override {}
};

} // namespace

std::unique_ptr<DnsSdBrowser> makeMdnsBrowser(const QString &)
{
    return std::make_unique<NoBrowser>();
}

} // namespace zv
