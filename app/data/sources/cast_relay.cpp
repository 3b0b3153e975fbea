#include "data/sources/cast_relay.h"

namespace zv {

namespace {

class IdleCastRelay final : public CastRelay
{
public:
    QCoro::Task<std::optional<QString>> start(QString, QHostAddress) override { co_return std::nullopt; }
    QCoro::Task<void> stop() override { co_return; }
    bool isRunning() const override { return false; }
    bool hasMedia() const override { return false; }
    int segmentCount() const override { return 0; }
    int videoPid() const override { return -1; }
};

} // namespace

std::unique_ptr<CastRelay> makeIdleCastRelay()
{
    return std::make_unique<IdleCastRelay>();
}

} // namespace zv
