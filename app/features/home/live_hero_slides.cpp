/*
 * Builds the home hero's live slides from the last watched channel and the favourites. rebuild
 * runs the whole cycle: candidatesNow collects the channels, each slot gets a plan, apply carries
 * it onto a kept or new HeroItem, and the preview owner's channel is published through
 * liveHeroPreviewProvider. A periodic tick repeats that cycle so that times move on. Presses name
 * their slot and either change providers or start coroutines for playing and recording. Those
 * coroutines can outlive this object, so they check m_life after waiting before they touch members
 * again.
 */
#include "features/home/live_hero_slides.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/text/epg_filler.h"
#include "core/text/live_banner_category.h"
#include "features/guide/guide_routes.h"
#include "features/home/home_routes.h"
#include "features/home/live_hero_state.h"
#include "features/player/player_routes.h"
#include "state/channel_logo_state.h"
#include "state/content_actions/playable_builders.h"
#include "state/favourites/favourite_channels.h"
#include "state/hidden_content_sets.h"
#include "state/home/home_hero_preview.h"
#include "state/live/live_clock.h"
#include "state/live/live_recents.h"
#include "state/parental/adult_filter.h"
#include "state/playlist_health.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"
#include "widgets/hero_item.h"
#include "widgets/snack_bar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <chrono>

namespace zv {

Q_LOGGING_CATEGORY(lcLiveHero, "zv.home.livehero")

namespace {

constexpr QRgb kLiveSlideBadge = 0xFFE53935;
constexpr QRgb kLiveSlideAccentTop = 0xFF1D4ED8;
constexpr QRgb kLiveSlideAccentBottom = 0xFF071634;
// The pause in runWatch between suspending the preview and asking for the player.
constexpr std::chrono::milliseconds kLiveSlideSuspendBeforePlayer{350};
constexpr std::chrono::milliseconds kLiveSlideSnackFor{3000};
constexpr std::chrono::seconds kLiveSlideTick{60};

// The language is looked up on every call, which is why apply sets its texts on each build and not
// once when the slide is made.
QString liveSlideText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

// A QML string literal of any text: JSON's escapes, plus the two line separators that JSON
// leaves as they are and a QML string may not hold.
QString liveSlideQmlString(const QString &text)
{
    // A QJsonDocument holds an array or an object, not a bare string, so the text is wrapped in an
    // array and the outer brackets are cut off again. For a"b the array is ["a\"b"], 8 bytes, and
    // the middle 6 are the finished literal with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return literal;
}

// An unchanged list is left alone, so a build that only alters labels does not empty and refill
// the button row.
void replaceLiveSlideActions(HeroItem *item, const QList<HeroAction *> &actions)
{
    if (item->actionList() == actions)
        return;
    QQmlListProperty<HeroAction> list = item->actions();
    list.clear(&list);
    for (HeroAction *action : actions)
        item->appendAction(action);
}

} // namespace

// One filled slot: its slide and buttons, kept while the slot stays filled, and the channel
// its buttons act on as of the last build.
struct LiveHeroSlides::Slot
{
    QString name;
    HeroItem *item = nullptr;
    HeroAction *watch = nullptr;
    HeroAction *guide = nullptr;
    HeroAction *record = nullptr;
    HeroAction *next = nullptr;
    HeroAction *toggle = nullptr; // Preview, or Mute while the slot owns the preview
    // Valid only while Next is connected; apply reads it to tell whether it still has to connect
    // or disconnect.
    QMetaObject::Connection nextPressed;
    LiveChannel channel;
    // The channel's position in m_candidates as of the last build. It means nothing against any
    // other list, so watch hands both over together.
    int index = 0;
    bool ownsPreview = false;
    std::optional<qint64> nowEndsMs; // when the programme on now ends
    // The QML text the component below was made from; applyBackground compares against it to avoid
    // making the same background again.
    QString backgroundSource;
    QPointer<QQmlComponent> background;
};

// What one build chose for a slot.
struct LiveHeroSlides::Plan
{
    QString slot;
    int index = 0;
    LiveChannel channel;
    bool favourite = false;
    ChannelEpg epg;
    qint64 nowMs = 0;
    bool ownsPreview = false;
    bool muted = true;
    bool canRecord = false;
    // The number of all candidates, not of filled slots; Next works only when it is above 1.
    int candidates = 0;
};

LiveHeroSlides::LiveHeroSlides(ProviderContainer &container, QObject *view, QObject *parent)
    : QObject(parent), m_container(container), m_scope(&container), m_view(view), m_ref(std::make_unique<ViewRef>(container))
{
    m_ref->bind([this] { rebuild(); });
    // The time left counts down, and a programme that ends gives way to the next one.
    m_tick = std::make_unique<ClockTimer>(*container.read(liveClockProvider));
    m_tick->startPeriodic(kLiveSlideTick, [this] { tick(); });
}

// rebuild depends on the Clock object, which stays the same while time passes, so nothing but this
// rebinding moves the progress and the time left. A programme that ended at 20:00:00 is noticed by
// the first tick after that, and its guide entry is invalidated before the build asks for it
// again. Slots without a current programme have no end and are passed over.
void LiveHeroSlides::tick()
{
    if (m_slots.empty() || !scopeLive())
        return;
    const qint64 nowMs = m_container.read(liveClockProvider)->nowMs();
    for (const auto &slot : m_slots) {
        if (slot->nowEndsMs && *slot->nowEndsMs <= nowMs)
            m_container.invalidate(heroEpgProvider(HeroEpgKey::of(slot->channel)));
    }
    m_ref->bind([this] { rebuild(); });
}

// Guards each use of the container that a press, a tick or a resumed coroutine makes, since those
// can come after the container was disposed.
bool LiveHeroSlides::scopeLive() const
{
    return m_scope && !m_scope->isDisposed();
}

LiveHeroSlides::~LiveHeroSlides()
{
    // The preview's background is made for one of these slides only.
    m_tick.reset();
    // The timer and the binding go first, so that neither can start a rebuild while the slots are
    // being taken down. After that the shared preview is cleared only if its key belongs to a slot
    // of this object; a preview published by someone else stays.
    m_ref.reset();
    if (!scopeLive())
        return;
    if (const auto preview = m_container.read(liveHeroPreviewProvider); preview) {
        for (const auto &slot : m_slots) {
            if (slot->ownsPreview && preview->key == liveHeroPreviewKey(slot->name, slot->channel)) {
                m_container.set(liveHeroPreviewProvider, std::optional<LiveHeroPreview>());
                break;
            }
        }
    }
}

// Returns the channels the slides may show, without repeats: at most one recent channel first,
// then the favourites in their order. Fills favouriteKeys on the way, which rebuild uses to label
// the slides. The list is empty while the playlist is unusable or the hidden sets are not yet
// known.
QList<LiveChannel> LiveHeroSlides::candidatesNow(QSet<QString> &favouriteKeys) const
{
    if (m_ref->watch(playlistUnusableProvider))
        return {};
    const AsyncValue<HiddenByPlaylist> hiddenChannels = m_ref->watch(hiddenByPlaylistProvider(QStringLiteral("hidden_channels")));
    const AsyncValue<HiddenByPlaylist> hiddenCategories =
        m_ref->watch(hiddenByPlaylistProvider(QStringLiteral("hidden_live_categories")));
    // Only a first load holds the slides back, so that a hidden channel does not appear for a
    // moment. A reload that still has its earlier value carries on with that value.
    if ((hiddenChannels.isLoading() && !hiddenChannels.hasValue()) ||
        (hiddenCategories.isLoading() && !hiddenCategories.hasValue()))
        return {};
    const HiddenByPlaylist noneHidden;
    const HiddenByPlaylist &channelsHidden = hiddenChannels.valueOrNull() ? *hiddenChannels.valueOrNull() : noneHidden;
    const HiddenByPlaylist &categoriesHidden =
        hiddenCategories.valueOrNull() ? *hiddenCategories.valueOrNull() : noneHidden;

    // Only the id is selected, so other changes to the playlist's row do not cause a build.
    const QString activeId = m_ref->watch(activePlaylistProvider.select([](const AsyncValue<std::optional<Playlist>> &active) {
        const std::optional<Playlist> *row = active.valueOrNull();
        return row && *row ? (*row)->id : QString();
    }));
    const AsyncValue<QSet<QString>> adultIds = m_ref->watch(adultCategoryIdsProvider);
    const QSet<QString> noAdultIds;
    const QSet<QString> &activeAdultIds = adultIds.valueOrNull() ? *adultIds.valueOrNull() : noAdultIds;

    // Home lists hide adult channels even after an unlock.
    const auto kept = [&](const LiveChannel &channel) {
        if (channel.isAdult() || isAdultItemTitle(channel.name()))
            return false;
        // The adult category ids are matched only against channels of the active playlist or with
        // no playlist of their own. The same category id in another playlist may mean a different
        // category.
        const QString own = channel.playlistId().value_or(QString());
        if ((own.isEmpty() || own == activeId) && channel.categoryId() && activeAdultIds.contains(*channel.categoryId()))
            return false;
        return !liveHiddenOnOwnLineOrActive(channel, activeId, categoriesHidden, channelsHidden);
    };

    const AsyncValue<QList<LiveChannel>> favourites = m_ref->watch(favouriteChannelsProvider);
    const AsyncValue<QList<LiveChannel>> recents = m_ref->watch(recentlyWatchedChannelsProvider);

    QList<LiveChannel> candidates;
    QSet<QString> claimed;
    // Only the most recent channel that passes the filter is taken. From an adult channel, A and
    // B, in that order, the first is skipped, A is claimed and the loop ends before B.
    if (const QList<LiveChannel> *recent = recents.valueOrNull()) {
        for (const LiveChannel &channel : *recent) {
            if (!kept(channel))
                continue;
            if (claimLiveBanner(claimed, channel))
                candidates.append(channel);
            break;
        }
    }
    if (const QList<LiveChannel> *favourite = favourites.valueOrNull()) {
        for (const LiveChannel &channel : *favourite) {
            if (!kept(channel))
                continue;
            // The keys are noted before the claim, so a favourite that is also the recent channel
            // counts as a favourite even though its own claim fails.
            for (const QString &key : liveBannerKeys(channel))
                favouriteKeys.insert(key);
            if (claimLiveBanner(claimed, channel))
                candidates.append(channel);
        }
    }
    return candidates;
}

// Runs on every change of a watched provider and on every tick, so each step either compares with
// what is already there or sets plain values. Slides, buttons and backgrounds are thereby kept
// across builds.
void LiveHeroSlides::rebuild()
{
    // The value itself is unused; watching it brings a new build when logos change, and apply then
    // asks canonicalLogoFor again.
    m_ref->watch(channelLogoRevisionProvider);
    // The favourite keys: every key of every kept favourite.
    QSet<QString> favouriteKeys;
    m_candidates = candidatesNow(favouriteKeys);

    QStringList names;
    QList<LogoChannel> logoChannels;
    for (const LiveChannel &channel : std::as_const(m_candidates)) {
        names.append(channel.name());
        logoChannels.append(LogoChannel{channel.epgChannelId(), channel.name()});
    }
    // Without this comparison every build, a tick's included, would start priming the same logos
    // again.
    if (names != m_primedNames && !names.isEmpty()) {
        m_primedNames = names;
        detail::detachTask(primeChannelLogos(m_view ? m_view.data() : this, m_container, logoChannels), "hero logos");
    }

    const std::optional<QString> previewSlot = m_ref->watch(heroPreviewSlotProvider);
    const bool muted = m_ref->watch(homeHeroMutedProvider);
    const bool canRecord = m_ref->watch(canRecordProvider);
    Clock *clock = m_ref->watch(liveClockProvider);
    const qint64 nowMs = clock->nowMs();

    // Slot k starts from candidate (its pick + k) and takes the first one not yet claimed.
    QList<Plan> plans;
    const int n = int(m_candidates.size());
    // Shared by the slots below, so a channel shown in one slot cannot appear in a later one.
    QSet<QString> claimed;
    for (const QString &slot : liveHeroSlots) {
        if (int(plans.size()) >= n)
            break;
        const int pick = m_ref->watch(liveHeroPickProvider(slot));
        const int j = int(plans.size());
        for (int l = 0; l < n; ++l) {
            // The double remainder keeps the index within 0 to n - 1 even for a negative pick.
            // With n = 3, pick -1 and j = 0 give 2. With four distinct candidates and picks 1, 0,
            // 0, the first slot takes 1, the second finds 1 claimed and takes 2, and the third
            // finds 2 claimed and takes 3.
            const int index = ((pick + j + l) % n + n) % n;
            const LiveChannel &channel = m_candidates.at(index);
            if (!claimLiveBanner(claimed, channel))
                continue;
            Plan plan;
            plan.slot = slot;
            plan.index = index;
            plan.channel = channel;
            // One shared key is enough: the channel need not be the very entry in the favourites.
            for (const QString &key : liveBannerKeys(channel))
                plan.favourite = plan.favourite || favouriteKeys.contains(key);
            // A guide that has not arrived leaves the plan with an empty one; the slide is shown
            // without it and built again when it comes.
            const AsyncValue<ChannelEpg> epg = m_ref->watch(heroEpgProvider(HeroEpgKey::of(channel)));
            if (const ChannelEpg *value = epg.valueOrNull())
                plan.epg = *value;
            plan.nowMs = nowMs;
            plan.ownsPreview = previewSlot == slot;
            plan.muted = muted;
            plan.canRecord = canRecord;
            plan.candidates = n;
            plans.append(plan);
            break;
        }
    }

    // Slots keep their objects while they stay filled; the others go.
    std::vector<std::unique_ptr<Slot>> kept;
    for (const Plan &plan : std::as_const(plans)) {
        std::unique_ptr<Slot> slot;
        // Matching is by slot name, not by channel, so Next changes the channel of an existing
        // slide without replacing the slide. A reused slot is moved out of m_slots and leaves a
        // null pointer behind, which is how the loop after this one tells the unused slots apart.
        for (auto &old : m_slots) {
            if (old && old->name == plan.slot) {
                slot = std::move(old);
                break;
            }
        }
        if (!slot) {
            slot = std::make_unique<Slot>();
            slot->name = plan.slot;
        }
        apply(*slot, plan);
        kept.push_back(std::move(slot));
    }
    for (auto &gone : m_slots) {
        // Deletion is deferred because m_slides still lists this item until the end of the build,
        // and because the build may have been started by a press on one of the item's own buttons.
        if (gone && gone->item)
            gone->item->deleteLater();
    }
    m_slots = std::move(kept);

    // The preview's background finds its channel here.
    const Slot *owner = nullptr;
    for (const auto &slot : m_slots) {
        if (slot->ownsPreview)
            owner = slot.get();
    }
    // Read and not watched: this build sets the same provider below and must not depend on its own
    // result.
    const std::optional<LiveHeroPreview> shownPreview = m_container.read(liveHeroPreviewProvider);
    if (owner) {
        const QString key = liveHeroPreviewKey(owner->name, owner->channel);
        // The channel is compared as well as the key, so changed channel data is handed over even
        // when the key stays the same.
        if (!shownPreview || shownPreview->key != key || !(shownPreview->channel == owner->channel)) {
            // The callback is stored in the container and can outlive this object, hence the
            // guarded pointer. It keeps the slot's name instead of a pointer to the slot, which
            // may be gone by the time of the tap.
            QPointer<LiveHeroSlides> self(this);
            const QString slotName = owner->name;
            m_container.set(liveHeroPreviewProvider, std::optional<LiveHeroPreview>(LiveHeroPreview{
                                                         key, owner->channel, [self, slotName] {
                                                             if (self)
                                                                 self->watch(slotName);
                                                         }}));
        }
    } else if (shownPreview) {
        m_container.set(liveHeroPreviewProvider, std::optional<LiveHeroPreview>());
    }

    QList<HeroItem *> slides;
    for (const auto &slot : m_slots)
        slides.append(slot->item);
    // Signals only a changed set or order of slides. New texts and backgrounds reach the view
    // through the items themselves.
    if (slides != m_slides) {
        m_slides = slides;
        Q_EMIT slidesChanged();
    }
}

// Carries a plan onto a slot. The slide, its buttons and their connections are made once, on the
// first call; everything after that block is set anew on each build.
void LiveHeroSlides::apply(Slot &slot, const Plan &plan)
{
    if (!slot.item) {
        slot.item = new HeroItem(this);
        slot.item->setKey(slot.name);
        slot.item->setIsLive(true);
        slot.item->setIcon(QStringLiteral("live_tv"));
        slot.item->setTagColor(QColor::fromRgba(kLiveSlideBadge));
        slot.item->setGradient({QColor::fromRgba(kLiveSlideAccentTop), QColor::fromRgba(kLiveSlideAccentBottom)});
        // Handlers capture the name and look the slot up when pressed, so they act on the channel
        // of the latest build and do nothing once the slot is gone.
        const QString name = slot.name;
        // A click on the slide's picture is its Watch.
        connect(slot.item, &HeroItem::watch, this, [this, name] { watch(name); });

        slot.watch = new HeroAction(slot.item);
        slot.watch->setIcon(QStringLiteral("play_arrow"));
        slot.watch->setEmphasised(true);
        connect(slot.watch, &HeroAction::pressed, this, [this, name] { watch(name); });
        slot.guide = new HeroAction(slot.item);
        slot.guide->setIcon(QStringLiteral("grid_view"));
        connect(slot.guide, &HeroAction::pressed, this, [this, name] { openGuide(name); });
        slot.record = new HeroAction(slot.item);
        slot.record->setIcon(QStringLiteral("fiber_manual_record"));
        connect(slot.record, &HeroAction::pressed, this, [this, name] {
            if (Slot *s = slotNamed(name))
                detail::detachTask(record(s->channel), "hero record");
        });
        slot.next = new HeroAction(slot.item);
        slot.next->setIcon(QStringLiteral("skip_next"));
        slot.toggle = new HeroAction(slot.item);
        connect(slot.toggle, &HeroAction::pressed, this, [this, name] { togglePreview(name); });
    }
    slot.channel = plan.channel;
    slot.index = plan.index;
    slot.ownsPreview = plan.ownsPreview;
    // The programme's end comes in seconds and is kept in milliseconds to compare with the clock:
    // 1700000000 becomes 1700000000000.
    slot.nowEndsMs = plan.epg.now ? std::optional<qint64>(plan.epg.now->stop() * 1000) : std::nullopt;

    HeroItem *item = slot.item;
    // A title that realProgrammeTitle turns down counts as none. The programme's description is
    // then left out too, and the slide shows its general text instead.
    const std::optional<QString> nowTitle =
        realProgrammeTitle(plan.epg.now ? std::optional<QString>(plan.epg.now->title()) : std::nullopt);
    const std::optional<QString> nextTitle =
        realProgrammeTitle(plan.epg.next ? std::optional<QString>(plan.epg.next->title()) : std::nullopt);
    const QStringList lines = liveHeroGuideLines(plan.epg, plan.nowMs, nextTitle, liveSlideText("up_next"));
    const QString nowDescription =
        plan.epg.now ? plan.epg.now->description().value_or(QString()).trimmed() : QString();

    item->setTitle(plan.channel.name());
    item->setTag(liveSlideText("live"));
    item->setSecondTag(liveSlideText(plan.favourite ? "favourite" : "jump_back_in"));
    item->setProgrammeTitle(nowTitle.value_or(QString()));
    item->setMeta(!lines.isEmpty() ? lines.join(QStringLiteral("  •  "))
                                   : liveSlideText(plan.favourite ? "your_favourites" : "recently_watched"));
    item->setDescription(nowTitle && !nowTitle->isEmpty() && !nowDescription.isEmpty()
                             ? nowDescription
                             : liveSlideText(plan.favourite ? "live_favourite_hero_desc" : "live_recent_hero_desc"));
    // -1 tells the slide that there is no progress to show, as opposed to 0 for a programme that
    // has just begun.
    item->setProgress(plan.epg.progress(plan.nowMs).value_or(-1));
    item->setPreviewing(plan.ownsPreview);

    slot.watch->setLabel(liveSlideText("watch"));
    slot.guide->setLabel(liveSlideText("guide_short"));
    slot.record->setLabel(liveSlideText("record_short"));
    slot.next->setLabel(liveSlideText("next"));
    // The stored connection keeps repeated builds from connecting again, which would make one
    // press advance several channels. The number of candidates is read at the press, not captured
    // here, as it may have changed since.
    if (plan.candidates > 1 && !slot.nextPressed) {
        const QString name = slot.name;
        slot.nextPressed = connect(slot.next, &HeroAction::pressed, this, [this, name] {
            if (scopeLive())
                nextLiveHeroChannel(*m_scope, name, int(m_candidates.size()));
        });
    } else if (plan.candidates <= 1 && slot.nextPressed) {
        disconnect(slot.nextPressed);
        slot.nextPressed = {};
    }
    if (plan.ownsPreview) {
        slot.toggle->setLabel(liveSlideText(plan.muted ? "unmute" : "mute"));
        slot.toggle->setIcon(QString::fromLatin1(plan.muted ? "volume_off" : "volume_up"));
    } else {
        slot.toggle->setLabel(liveSlideText("preview"));
        slot.toggle->setIcon(QStringLiteral("play_circle_outline"));
    }
    // Record is left out, not disabled, when recording is not possible. Preview and Mute share one
    // button, so switching between them leaves this list equal and the button row untouched.
    QList<HeroAction *> actions{slot.watch, slot.guide};
    if (plan.canRecord)
        actions.append(slot.record);
    actions.append(slot.next);
    actions.append(slot.toggle);
    replaceLiveSlideActions(item, actions);

    // The background is written as QML text, so that equal inputs give equal text and
    // applyBackground can compare them. Every name or address goes through liveSlideQmlString,
    // because a quote or line break in a channel name would otherwise end the literal early.
    QString source;
    if (plan.ownsPreview) {
        source = QStringLiteral("import ZelvoView\nLiveHeroBackground { previewKey: ") +
                 liveSlideQmlString(liveHeroPreviewKey(slot.name, plan.channel)) + QStringLiteral(" }\n");
    } else {
        // The category also depends on the programme on now, so a backdrop can change when the
        // next programme starts.
        const LiveBannerCategory category =
            classifyLiveBanner(plan.channel.name(), plan.channel.categoryId().value_or(QString()),
                               plan.epg.now ? plan.epg.now->description().value_or(QString()) : QString(),
                               nowTitle.value_or(QString()));
        const std::optional<ChannelLogo> logo = canonicalLogoFor(plan.channel.name());
        source = QStringLiteral("import ZelvoView\nLiveBannerBackdrop {\n    category: ") +
                 liveSlideQmlString(liveBannerCategoryName(category)) + QStringLiteral("\n    channelName: ") +
                 liveSlideQmlString(plan.channel.name()) + QStringLiteral("\n    logoUrl: ") +
                 liveSlideQmlString(plan.channel.streamIcon().value_or(QString())) + QStringLiteral("\n    canonicalLogoUrl: ") +
                 liveSlideQmlString(logo ? logo->u : QString()) + QStringLiteral("\n    canonicalLightPlate: ") +
                 QString::fromLatin1(logo && logo->d ? "true" : "false") + QStringLiteral("\n}\n");
    }
    applyBackground(slot, source);
}

void LiveHeroSlides::applyBackground(Slot &slot, const QString &source)
{
    if (source == slot.backgroundSource && slot.background)
        return;
    // Without an engine the method returns before it records the source, so the next build tries
    // again instead of taking the background as done.
    QQmlEngine *engine = m_view ? qmlEngine(m_view) : nullptr;
    if (!engine)
        return;
    slot.backgroundSource = source;
    auto *component = new QQmlComponent(engine, slot.item);
    component->setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/") + slot.name + QStringLiteral(".qml")));
    if (component->isError())
        qCWarning(lcLiveHero) << "live slide background:" << component->errorString();
    // The new component is set on the slide before the old one is released, so the slide is not
    // left pointing at a deleted background.
    QPointer<QQmlComponent> old = slot.background;
    slot.background = component;
    slot.item->setBackground(component);
    if (old)
        old->deleteLater();
}

LiveHeroSlides::Slot *LiveHeroSlides::slotNamed(const QString &name) const
{
    for (const auto &slot : m_slots) {
        if (slot->name == name)
            return slot.get();
    }
    return nullptr;
}

// An item that exists but is in no window counts as not shown. A view that is not a QQuickItem
// counts as shown for as long as it exists.
bool LiveHeroSlides::shown() const
{
    if (!m_view)
        return false;
    if (const auto *item = qobject_cast<const QQuickItem *>(m_view.data()))
        return item->window() != nullptr;
    return true;
}

void LiveHeroSlides::watch(const QString &slotName)
{
    const Slot *slot = slotNamed(slotName);
    // One Watch at a time: a second press (or the picture's tap beside the slide's) would
    // end the suspension while the first one's player is open.
    if (!slot || m_watching || !scopeLive())
        return;
    m_watching = true;
    // The candidates go along as a copy taken at the press: a build during the wait may replace
    // m_candidates, and the index fits only this list.
    detail::detachTask(runWatch(slotName, m_candidates, slot->index, slot->ownsPreview), "hero watch");
}

// Keeps the preview suspended from before the player is asked for until playLive has ended.
// Without a preview in this slot there is no stream to let go of, and the pause is skipped.
QCoro::Task<void> LiveHeroSlides::runWatch(QString slotName, QList<LiveChannel> candidates, int index, bool ownsPreview)
{
    Q_UNUSED(slotName)
    const LifeCheck alive = m_life.check();
    QPointer<ProviderContainer> container(&m_container);
    try {
        if (ownsPreview) {
            // The preview leaves the screen and lets go of the stream before the player asks
            // the line for it.
            container->set(liveHeroSuspendedProvider, true);
            Clock *clock = container->read(liveClockProvider);
            auto waiting = clock->sleep(kLiveSlideSuspendBeforePlayer);
            co_await std::move(waiting);
        }
        // Checked after the pause because the user may have left the screen in the meantime; no
        // player is opened then.
        if (alive && container && shown()) {
            auto playing = playLive(std::move(candidates), index);
            co_await std::move(playing);
        }
    } catch (...) {
    }
    // Every outcome comes through here, a thrown error included. The flag lives in the container,
    // so it is cleared even when this object is gone, while m_watching may be touched only if it
    // still exists.
    if (container)
        container->set(liveHeroSuspendedProvider, false);
    if (alive)
        m_watching = false;
}

// Opens the player on the chosen channel with all playable candidates as its zap list. Each
// candidate's playable is built in turn, all sharing one login cache, and those that fail are left
// out. If the chosen one is among the failures, a message is shown and nothing is opened.
QCoro::Task<void> LiveHeroSlides::playLive(QList<LiveChannel> candidates, int index)
{
    if (candidates.isEmpty())
        co_return;
    const LifeCheck alive = m_life.check();
    ProviderContainer &container = m_container;
    // The choice is remembered by stream id because positions shift when candidates drop out. With
    // A, B, C and index 2, a failing B leaves A and C, so C is found at zap index 1.
    const QString chosen = candidates.at(((index % candidates.size()) + candidates.size()) % candidates.size()).streamId();
    const auto logins = std::make_shared<LiveLoginCache>();
    struct Entry
    {
        QString streamId;
        Playable playable;
    };
    QList<Entry> entries;
    for (const LiveChannel &channel : std::as_const(candidates)) {
        try {
            auto building = buildLivePlayable(container, channel, logins);
            std::optional<Playable> playable = co_await std::move(building);
            // While a build was awaited this object may have been destroyed, so both the normal
            // and the error path check before the loop goes on.
            if (!alive)
                co_return;
            if (playable)
                entries.append(Entry{channel.streamId(), std::move(*playable)});
        } catch (...) {
            if (!alive)
                co_return;
        }
    }
    if (!shown() || !scopeLive())
        co_return;
    const auto found = std::find_if(entries.cbegin(), entries.cend(), [&](const Entry &e) { return e.streamId == chosen; });
    if (found == entries.cend()) {
        snack(liveSlideText("unable_to_play"));
        co_return;
    }
    LiveZapContext zap;
    for (const Entry &entry : std::as_const(entries))
        zap.entries.append(entry.playable);
    zap.index = int(found - entries.cbegin());
    zap.sourceLabel = QStringLiteral("Recently Watched");
    OpenPlayerOptions options;
    options.zap = std::move(zap);
    const LivePlayerOpener opener = container.read(livePlayerOpenerProvider);
    auto opening = opener(m_view.data(), container, found->playable, std::move(options));
    co_await std::move(opening);
}

void LiveHeroSlides::openGuide(const QString &slotName)
{
    const Slot *slot = slotNamed(slotName);
    if (!slot || !m_view || !scopeLive())
        return;
    LiveGuideArgs args;
    args.inCategoryId = slot->channel.categoryId();
    args.onChannelId = slot->channel.streamId();
    detail::detachTask(openLiveGuideScreen(m_view.data(), std::move(args)), "hero guide");
}

// Takes the channel by value, since the slot may get another one while the recording starts. An
// error leaves started false and so gives the same message as a refusal. Once the screen is gone
// no message is shown, but a started recording is left running.
QCoro::Task<void> LiveHeroSlides::record(LiveChannel channel)
{
    const LifeCheck alive = m_life.check();
    if (!scopeLive())
        co_return;
    bool started = false;
    try {
        auto starting = startRecordNow(m_container, channel);
        started = co_await std::move(starting);
    } catch (...) {
    }
    if (!alive || !shown() || !scopeLive())
        co_return;
    snack(started ? liveSlideText("recording_started") + QStringLiteral(" — ") + channel.name() : liveSlideText("unable_to_play"));
}

// The first press starts the preview in this slot; further presses on the same slot flip the mute
// flag and do not end the preview. The provider holds a single slot, so a press in another slot
// moves the preview there. The mute flag is shared and carries over.
void LiveHeroSlides::togglePreview(const QString &slotName)
{
    if (!scopeLive())
        return;
    if (m_container.read(heroPreviewSlotProvider) == slotName) {
        // The preview's background applies the new volume to its engine.
        m_container.set(homeHeroMutedProvider, !m_container.read(homeHeroMutedProvider));
        return;
    }
    m_container.set(heroPreviewSlotProvider, std::optional<QString>(slotName));
}

void LiveHeroSlides::snack(const QString &text)
{
    if (!scopeLive())
        return;
    const PlayerSnack show = m_container.read(playerSnackProvider);
    // The provider may hold an empty function; the message is then dropped.
    if (show)
        show(m_view.data(), text, kLiveSlideSnackFor);
}

} // namespace zv
