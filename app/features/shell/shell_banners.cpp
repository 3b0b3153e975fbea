/*
 * Turns changes in the friends list and the share inbox into banners. attach() listens to both
 * holders and passes each value on with the current language; each handler compares it with what
 * it remembered, raises banners for the difference, then stores the new state. That order matters,
 * since storing first would leave nothing to compare. The first usable value of each holder only
 * fills the memory.
 */
#include "features/shell/shell_banners.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/view_ref.h"
#include "core/text/title_match.h"
#include "state/friends_state.h"

namespace zv {

namespace {

// People are compared by code, so a friend who merely changes name is not announced as new.
QSet<QString> shellBannerCodes(const QList<Friend> &people)
{
    QSet<QString> codes;
    for (const Friend &person : people)
        codes.insert(person.code);
    return codes;
}

// Only the first placeholder is filled: a friend named "%s %s" keeps the second as typed.
QString shellBannerFill(const QString &text, const QList<std::pair<QString, QString>> &values)
{
    return fillPlaceholders(text, values, Occurrences::First);
}

} // namespace

ShellBanners::ShellBanners(Raise raise)
    : m_raise(std::move(raise))
{
}

ShellBanners::~ShellBanners() = default;

void ShellBanners::attach(ProviderContainer &container)
{
    // Must be in place before the listeners are added, since their callbacks read the locale
    // through m_ref.
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->listen(friendsListProvider, [this](const AsyncValue<FriendList> *, const AsyncValue<FriendList> &next) {
        onFriendList(next, language());
    }, Fire::Immediately);
    m_ref->listen(shareInboxProvider, [this](const AsyncValue<ShareInbox> *, const AsyncValue<ShareInbox> &next) {
        onShareInbox(next, language());
    }, Fire::Immediately);
}

// Asked anew for each value, so a changed language applies from the next banner on. Without a
// chosen locale, or before attach(), it resolves "en".
QString ShellBanners::language() const
{
    const std::optional<QString> chosen = m_ref ? m_ref->read(localeProvider) : std::nullopt;
    return AppStrings::resolveLanguage(chosen.value_or(QStringLiteral("en")));
}

void ShellBanners::onFriendList(const AsyncValue<FriendList> &value, const QString &language)
{
    const FriendList *list = value.isLoading() || value.hasError() ? nullptr : value.valueOrNull();
    if (!list)
        return;
    if (m_friendsSeen) {
        for (const Friend &request : list->incoming) {
            if (m_incoming.contains(request.code))
                continue;
            m_raise(ShellBanner{
                shellBannerFill(AppStrings::translate(language, QStringLiteral("friend_request_from")),
                                {{QStringLiteral("%s"), request.displayName()}}),
                QStringLiteral("person_add"), QStringLiteral("Friend request"), ShellBanner::kLongDuration});
        }
        for (const Friend &person : list->friends) {
            if (m_friends.contains(person.code) || !m_outgoing.contains(person.code))
                continue;
            m_raise(ShellBanner{shellBannerFill(AppStrings::translate(language, QStringLiteral("friend_accepted")),
                                                {{QStringLiteral("%s"), person.displayName()}}),
                                QStringLiteral("people"), QString(), ShellBanner::kDefaultDuration});
        }
    }
    // The sets are replaced, not added to, so a request that disappears and later returns is
    // announced again.
    m_incoming = shellBannerCodes(list->incoming);
    m_outgoing = shellBannerCodes(list->outgoing);
    m_friends = shellBannerCodes(list->friends);
    m_friendsSeen = true;
}

void ShellBanners::onShareInbox(const AsyncValue<ShareInbox> &value, const QString &language)
{
    const ShareInbox *inbox = value.isLoading() || value.hasError() ? nullptr : value.valueOrNull();
    if (!inbox)
        return;
    // Only a rise in the unseen count announces anything: from 2 to 5 gives one banner for 3
    // shares, from 5 to 2 gives none.
    if (m_inboxSeen && inbox->unseen > m_unseen) {
        const qint64 newcomers = inbox->unseen - m_unseen;
        // The first unseen share in list order supplies the sender, title and badge. It stays null
        // when the list holds none, and the banner then falls back to "A friend", an empty title
        // and the general badge.
        const SharedItem *featured = nullptr;
        for (const SharedItem &share : inbox->shares) {
            if (!share.seen) {
                featured = &share;
                break;
            }
        }
        if (newcomers == 1) {
            const QString sender = featured ? featured->fromName : QStringLiteral("A friend");
            QString title;
            // A channel's title is shown as it stands; other kinds go through displayTitle().
            if (featured)
                title = featured->kind == QLatin1String("channel") ? featured->title : displayTitle(featured->title);
            const KindBadge badge = kindBadge(featured ? featured->kind : QString());
            m_raise(ShellBanner{shellBannerFill(AppStrings::translate(language, QStringLiteral("shared_with_you")),
                                                {{QStringLiteral("%s"), sender}, {QStringLiteral("%t"), title}}),
                                badge.icon, badge.label, ShellBanner::kLongDuration});
        } else {
            const KindBadge badge = kindBadge(QString());
            m_raise(ShellBanner{shellBannerFill(AppStrings::translate(language, QStringLiteral("shares_arrived")),
                                                {{QStringLiteral("%n"), QString::number(newcomers)}}),
                                badge.icon, badge.label, ShellBanner::kLongDuration});
        }
    }
    // Stored when the count falls too, so after 5 to 2 a later 3 counts as one new share.
    m_unseen = inbox->unseen;
    m_inboxSeen = true;
}

// An unknown or empty kind gets the general "Shared" badge, which the banner for several shares
// uses on purpose.
ShellBanners::KindBadge ShellBanners::kindBadge(const QString &kind)
{
    if (kind == QLatin1String("movie"))
        return {QStringLiteral("movie"), QStringLiteral("Movie")};
    if (kind == QLatin1String("series"))
        return {QStringLiteral("tv"), QStringLiteral("Series")};
    if (kind == QLatin1String("channel"))
        return {QStringLiteral("live_tv"), QStringLiteral("Live")};
    return {QStringLiteral("theaters"), QStringLiteral("Shared")};
}

} // namespace zv
