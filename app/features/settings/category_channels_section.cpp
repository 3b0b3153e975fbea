#include "features/settings/category_channels_section.h"

#include "core/error_reporting/capture_silent.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/shell/beta_flag.h"
#include "features/settings/bulk_selection.h"
#include "features/settings/category_visibility_kit.h"
#include "features/settings/settings_confirm.h"
#include "features/settings/visibility_rows_model.h"
#include "state/active_content.h"
#include "state/cross_device_sync.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"
#include "state/state_spine.h"

namespace zv {

namespace {

QString channelsPageText(const char *key)
{
    return uiText(QString::fromLatin1(key));
}

} // namespace

SyncBudget syncBudgetFor(int selected, int rowsInUse)
{
    SyncBudget budget;
    budget.remaining = CrossDeviceSync::kSyncRowBudget - rowsInUse;
    budget.allows = selected <= budget.remaining;
    return budget;
}

CategoryChannelsSectionState::CategoryChannelsSectionState(QObject *parent)
    : ContainerBoundController(parent)
    , m_rows(new VisibilityRowsModel(this))
    , m_selection(new BulkSelection(this))
    , m_selectOffered(BetaFlag::enabled())
{
    m_confirm = [this](QString body, QString title) { return confirmSettings(this, std::move(body), std::move(title)); };
    m_alert = [this](QString body, QString title) { return showSettingsAlert(this, std::move(body), std::move(title)); };
    m_rowsInUse = [this] { return countRowsInUse(); };
}

CategoryChannelsSectionState::~CategoryChannelsSectionState() = default;

void CategoryChannelsSectionState::setCategoryId(const QString &id)
{
    if (id == m_categoryId)
        return;
    m_categoryId = id;
    Q_EMIT categoryChanged();
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void CategoryChannelsSectionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void CategoryChannelsSectionState::rebuild()
{
    const AsyncValue<QList<LiveChannel>> listed = m_ref->watch(allChannelsForCategoryProvider(m_categoryId));
    const HiddenIds &hiddenIds = m_ref->watch(hiddenChannelsProvider);
    int state = Loading;
    QString error;
    if (const QList<LiveChannel> *channels = listed.valueOrNull()) {
        state = Ready;
        bool same = channels->size() == m_rows->count();
        for (qsizetype i = 0; same && i < channels->size(); ++i)
            same = channels->at(i).streamId() == m_rows->items().at(i).id && channels->at(i).name() == m_rows->items().at(i).name;
        if (same) {
            m_rows->setHidden(hiddenIds.toSet());
        } else {
            QList<VisibilityRowsModel::Item> items;
            items.reserve(channels->size());
            for (const LiveChannel &channel : *channels)
                items.append({channel.streamId(), channel.name()});
            m_rows->setItems(std::move(items), hiddenIds.toSet());
        }
    } else if (listed.hasError()) {
        state = Failed;
        error = visibilityErrorText(listed.errorText());
    }
    if (state == m_listState && error == m_error)
        return;
    m_listState = state;
    m_error = error;
    Q_EMIT changed();
}

QCoro::Task<int> CategoryChannelsSectionState::countRowsInUse()
{
    ProviderContainer *ref = container();
    if (!ref)
        co_return CrossDeviceSync::kSyncRowBudget;
    PreferencesStore *prefs = ref->read(preferencesStoreProvider);
    std::shared_ptr<AppDatabase> database;
    try {
        database = ref->read(appDatabaseProvider);
    } catch (...) {
    }
    if (!prefs)
        co_return CrossDeviceSync::kSyncRowBudget;
    auto counting = CrossDeviceSync::rowsInUse(std::move(database), *prefs);
    co_return co_await std::move(counting);
}

QCoro::Task<bool> CategoryChannelsSectionState::budgetAllows(int selected)
{
    const auto alive = m_life.check();
    auto counting = m_rowsInUse();
    const SyncBudget budget = syncBudgetFor(selected, co_await std::move(counting));
    if (budget.allows)
        co_return true;
    if (!alive)
        co_return false;
    auto telling = m_alert(syncBudgetAlertBody(selected, budget.remaining), channelsPageText("bulk_too_many_title"));
    co_await std::move(telling);
    co_return false;
}

QCoro::Task<void> CategoryChannelsSectionState::setShown(QString streamId, bool shown)
{
    ProviderContainer *ref = container();
    if (!ref)
        co_return;
    auto writing = ref->read(hiddenChannelsProvider.notifier()).setHidden(streamId, !shown);
    co_await std::move(writing);
}

QCoro::Task<void> CategoryChannelsSectionState::hideSelected()
{
    const auto alive = m_life.check();
    const QStringList ids = m_selection->ids();
    if (ids.isEmpty())
        co_return;
    auto checking = budgetAllows(int(ids.size()));
    const bool allowed = co_await std::move(checking);
    if (!allowed || !alive)
        co_return;
    auto asking = m_confirm(bulkHideBody(int(ids.size())), channelsPageText("bulk_hide_title"));
    const bool confirmed = co_await std::move(asking);
    ProviderContainer *ref = container();
    if (!confirmed || !alive || !ref)
        co_return;
    auto hiding = ref->read(hiddenChannelsProvider.notifier()).hideAll(ids);
    co_await std::move(hiding);
    if (alive)
        m_selection->cancel();
}

QCoro::Task<void> CategoryChannelsSectionState::showSelected()
{
    const auto alive = m_life.check();
    const QStringList ids = m_selection->ids();
    if (ids.isEmpty())
        co_return;
    auto showing = showEachInOrder([this] { return container(); }, hiddenChannelsProvider, ids, alive);
    if (co_await std::move(showing))
        m_selection->cancel();
}

void CategoryChannelsSectionState::toggle(const QString &streamId, bool shown)
{
    start(setShown(streamId, shown));
}

void CategoryChannelsSectionState::beginSelection()
{
    m_selection->begin(m_rows->ids());
}

void CategoryChannelsSectionState::selectAllListed()
{
    m_selection->selectAll(m_rows->ids());
}

void CategoryChannelsSectionState::requestHideSelected()
{
    start(hideSelected());
}

void CategoryChannelsSectionState::requestShowSelected()
{
    start(showSelected());
}

void CategoryChannelsSectionState::start(QCoro::Task<void> task)
{
    [](QCoro::Task<void> work) -> QCoro::Task<void> {
        try {
            co_await std::move(work);
        } catch (...) {
            captureSilent(std::current_exception(), {}, QStringLiteral("channel visibility"));
        }
    }(std::move(task));
}

} // namespace zv
