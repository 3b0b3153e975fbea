#pragma once

#include "core/reactive/async_value.h"
#include "data/models/friend.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace zv {

class ProviderContainer;
class ViewRef;

// One floating message of the shell: what it says, its icon's name, the small label over it
// (empty: none) and how long it stays.
struct ShellBanner
{
    static constexpr std::chrono::milliseconds kDefaultDuration{5'000};
    static constexpr std::chrono::milliseconds kLongDuration{30'000};

    QString message;
    QString icon;
    QString kindLabel;
    std::chrono::milliseconds duration = kDefaultDuration;
    bool operator==(const ShellBanner &) const = default;
};

// What the shell announces from the friends list and the share inbox: a new incoming request,
// a request of mine that was accepted, new unseen shares. It remembers what it saw last, so the
// first values after a shell starts raise nothing; a value that is loading or failed neither
// raises anything nor changes that memory, so an offline minute never makes old requests look
// new. A new shell makes a new one. UI thread only.
class ShellBanners
{
public:
    using Raise = std::function<void(const ShellBanner &)>;

    explicit ShellBanners(Raise raise);
    ~ShellBanners();

    // Follows the two holders on `container` from now on, in the chosen interface language.
    void attach(ProviderContainer &container);

    // One new value of each holder; `language` is the code friend texts are written in.
    void onFriendList(const AsyncValue<FriendList> &value, const QString &language);
    void onShareInbox(const AsyncValue<ShareInbox> &value, const QString &language);

    // The icon and the label of a share of `kind`.
    struct KindBadge
    {
        QString icon;
        QString label;
    };
    static KindBadge kindBadge(const QString &kind);

private:
    QString language() const;

    Raise m_raise;
    std::unique_ptr<ViewRef> m_ref;
    QSet<QString> m_incoming;
    QSet<QString> m_outgoing;
    QSet<QString> m_friends;
    bool m_friendsSeen = false;
    qint64 m_unseen = 0;
    bool m_inboxSeen = false;
};

} // namespace zv
