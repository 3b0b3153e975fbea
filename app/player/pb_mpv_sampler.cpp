#include "player/pb_mpv_sampler.h"

#include "player/mpv_core.h"

namespace zv {

struct PbMpvSampler::State
{
};

const QStringList &PbMpvSampler::perSecondProps()
{
    static const QStringList l;
    return l;
}

const QStringList &PbMpvSampler::slowProps()
{
    static const QStringList l;
    return l;
}

const QStringList &PbMpvSampler::onceProps()
{
    static const QStringList l;
    return l;
}

QCoro::Task<std::shared_ptr<PbMpvSampler>> PbMpvSampler::start(mpv_handle *client, OnBatch onBatch, OnDead onDead)
{
    return start(client, std::move(onBatch), std::move(onDead), Options{});
}

QCoro::Task<std::shared_ptr<PbMpvSampler>> PbMpvSampler::start(mpv_handle *client, OnBatch, OnDead, Options)
{
    if (client)
        destroyMpvClient(client);
    co_return std::shared_ptr<PbMpvSampler>();
}

PbMpvSampler::PbMpvSampler(std::shared_ptr<State> state) : m_state(std::move(state)) {}

PbMpvSampler::~PbMpvSampler() = default;

QCoro::Task<std::optional<PbHelperBatch>> PbMpvSampler::once()
{
    co_return std::nullopt;
}

QCoro::Task<void> PbMpvSampler::stop()
{
    co_return;
}

bool PbMpvSampler::isDead() const
{
    return true;
}

int PbMpvSampler::runningThreads()
{
    return 0;
}

} // namespace zv
