#pragma once

#include "core/async/cancel_token.h"
#include "data/sources/provider_guard.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace zv {

// The provider line a content repository sends its requests for.
struct PacedLine
{
    std::shared_ptr<HostGuard> host; // the governor of the client's host
    QString username;
    // True once the client has been disposed; none counts as never.
    std::function<bool()> clientClosed;
};

enum class Walker : bool { no, yes };

// The three paced queues of one content repository, one per FetchPriority. Each queue runs its
// requests one at a time, 150 ms apart, drops requests that are no longer wanted or that a
// breaker opening has overtaken, and the background queue gives way to waiting detail and user
// work and is admitted against the host's hourly background allowance before it sends.
//
// UI thread only. The queues outlive this object while they still hold work: jobs still
// waiting when it is destroyed settle as they would with a closed client.
class ContentPacing
{
public:
    static constexpr std::chrono::milliseconds spacing{150};
    static constexpr std::chrono::milliseconds giveWayStep{60};
    static constexpr std::chrono::seconds giveWayLimit{30};

    // Makes the provider request; the context carries the lane, the walker flag and the
    // caller's cancel check down to the client's admission.
    using Fetch = std::function<QCoro::Task<void>(RequestContext)>;

    explicit ContentPacing(PacedLine line);
    ~ContentPacing();
    ContentPacing(const ContentPacing &) = delete;
    ContentPacing &operator=(const ContentPacing &) = delete;

    // Queues `fetch` and completes once it has settled: with its result, its error, or the
    // error that dropped it before it ran. A background request meets the governor's
    // background pause first and fails at once, without being queued, when there is one.
    QCoro::Task<void> run(Fetch fetch, FetchPriority priority, Walker walker = Walker::no, CancelToken cancel = {});

    enum class Which { all, walkersOnly };
    // Fails the waiting background jobs with `error`.
    void failQueuedBackground(std::exception_ptr error, Which which = Which::all);

    int waiting(FetchPriority priority) const;
    bool pumping(FetchPriority priority) const;
    const PacedLine &line() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv
