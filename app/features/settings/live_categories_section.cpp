/*
 * Lists the live categories with their visibility and passes each change on to the hidden sets or
 * the category order. rebuild() is the one place that fills the rows and the list state, from
 * three watched providers. The invokable methods return at once: those that change stored data
 * hand a coroutine to start(), which runs it detached and catches what it throws. Hiding or
 * showing everything, and hiding a selection, wait for the confirm hook before they write.
 */
#include "features/settings/live_categories_section.h"

#include "core/error_reporting/capture_silent.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/shell/beta_flag.h"
#include "features/settings/bulk_selection.h"
#include "features/settings/category_visibility_kit.h"
#include "features/settings/settings_confirm.h"
#include "features/settings/settings_routes.h"
#include "features/settings/visibility_rows_model.h"
#include "state/category_order.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"

namespace zv {

namespace {

QString liveCategoriesText(const char *key)
{
    return uiText(QString::fromLatin1(key));
}

} // namespace

LiveCategoriesSectionState::LiveCategoriesSectionState(QObject *parent)
    : ContainerBoundController(parent)
    , m_rows(new VisibilityRowsModel(this))
    , m_selection(new BulkSelection(this))
    , m_selectOffered(BetaFlag::enabled())
{
    // The default question, used until setConfirm() replaces it; body comes before title in the
    // argument order.
    m_confirm = [this](QString body, QString title) { return confirmSettings(this, std::move(body), std::move(title)); };
}

LiveCategoriesSectionState::~LiveCategoriesSectionState() = default;

void LiveCategoriesSectionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void LiveCategoriesSectionState::rebuild()
{
    // All three providers are watched before any branch, so a run that ends in Loading or Failed
    // still follows the hidden sets.
    const AsyncValue<QList<Category>> listed = m_ref->watch(allLiveCategoriesProvider);
    const QSet<QString> hidden = m_ref->watch(hiddenLiveCategoriesProvider).toSet();
    const int hiddenChannels = int(m_ref->watch(hiddenChannelsProvider).size());

    int state = Loading;
    QString error;
    // A value is looked for before an error, so a list that is at hand is shown even if an error
    // comes with it. While loading or after a failure the rows are left as they were.
    if (const QList<Category> *categories = listed.valueOrNull()) {
        state = Ready;
        QList<VisibilityRowsModel::Item> items;
        items.reserve(categories->size());
        for (const Category &category : *categories)
            items.append({category.categoryId(), category.categoryName()});
        // Compares ids and names position by position. If only a switch changed, the list matches
        // and just the hidden flags are updated; if a, b became b, a, the first position differs
        // and all items are replaced.
        bool same = items.size() == m_rows->count();
        for (qsizetype i = 0; same && i < items.size(); ++i)
            same = items.at(i).id == m_rows->items().at(i).id && items.at(i).name == m_rows->items().at(i).name;
        if (same)
            m_rows->setHidden(hidden);
        else
            m_rows->setItems(std::move(items), hidden);
    } else if (listed.hasError()) {
        state = Failed;
        error = visibilityErrorText(listed.errorText());
    }
    // The signal covers only the state, the error and the hidden channel count; changes to rows go
    // through the rows model.
    if (state == m_listState && error == m_error && hiddenChannels == m_hiddenChannels)
        return;
    m_listState = state;
    m_error = error;
    m_hiddenChannels = hiddenChannels;
    Q_EMIT changed();
}

QCoro::Task<void> LiveCategoriesSectionState::setShown(QString categoryId, bool shown)
{
    ProviderContainer *ref = container();
    if (!ref)
        co_return;
    // The set stores hidden ids, so shown = false adds the category and shown = true takes it out.
    auto writing = ref->read(hiddenLiveCategoriesProvider.notifier()).setHidden(categoryId, !shown);
    co_await std::move(writing);
}

QCoro::Task<void> LiveCategoriesSectionState::moveUp(QString categoryId)
{
    ProviderContainer *ref = container();
    if (!ref)
        co_return;
    // The move is worked out against the ids as the page lists them now, so the category passes
    // the neighbour the user sees.
    auto moving = ref->read(categoryOrderProvider.notifier()).moveUp(CatOrderKind::live, m_rows->ids(), categoryId);
    co_await std::move(moving);
}

QCoro::Task<void> LiveCategoriesSectionState::moveDown(QString categoryId)
{
    ProviderContainer *ref = container();
    if (!ref)
        co_return;
    auto moving = ref->read(categoryOrderProvider.notifier()).moveDown(CatOrderKind::live, m_rows->ids(), categoryId);
    co_await std::move(moving);
}

QCoro::Task<void> LiveCategoriesSectionState::hideAll()
{
    const auto alive = m_life.check();
    auto asking = m_confirm(liveCategoriesText("hide_all_confirm_body"), liveCategoriesText("hide_all_confirm_title"));
    const bool confirmed = co_await std::move(asking);
    ProviderContainer *ref = container();
    if (!confirmed || !alive || !ref)
        co_return;
    // Only what the page lists: an adult category left out of it keeps its state.
    auto hiding = ref->read(hiddenLiveCategoriesProvider.notifier()).hideAll(m_rows->ids());
    co_await std::move(hiding);
}

QCoro::Task<void> LiveCategoriesSectionState::showAll()
{
    const auto alive = m_life.check();
    auto asking = m_confirm(liveCategoriesText("show_all_confirm_body"), liveCategoriesText("show_all_confirm_title"));
    const bool confirmed = co_await std::move(asking);
    ProviderContainer *ref = container();
    if (!confirmed || !alive || !ref)
        co_return;
    // Clears the whole set instead of passing the listed ids, so unlike hideAll() this also
    // reaches categories the page does not list.
    auto clearing = ref->read(hiddenLiveCategoriesProvider.notifier()).clear();
    co_await std::move(clearing);
}

QCoro::Task<void> LiveCategoriesSectionState::unhideAllChannels()
{
    ProviderContainer *ref = container();
    if (!ref)
        co_return;
    // Touches only the set of single hidden channels; hidden categories stay hidden.
    auto clearing = ref->read(hiddenChannelsProvider.notifier()).clear();
    co_await std::move(clearing);
}

QCoro::Task<void> LiveCategoriesSectionState::hideSelected()
{
    const auto alive = m_life.check();
    // Copied before the question, so the count in the text and the ids hidden afterwards agree: if
    // three are ticked when it is asked, those three are hidden, whatever the selection holds by
    // then.
    const QStringList ids = m_selection->ids();
    if (ids.isEmpty())
        co_return;
    auto asking = m_confirm(bulkHideBody(int(ids.size())), liveCategoriesText("bulk_hide_title"));
    const bool confirmed = co_await std::move(asking);
    ProviderContainer *ref = container();
    if (!confirmed || !alive || !ref)
        co_return;
    auto hiding = ref->read(hiddenLiveCategoriesProvider.notifier()).hideAll(ids);
    co_await std::move(hiding);
    // The page may go away while the write runs, so the selection is ended only if it is still
    // there. A write that throws skips this and leaves the selection open.
    if (alive)
        m_selection->cancel();
}

QCoro::Task<void> LiveCategoriesSectionState::showSelected()
{
    const auto alive = m_life.check();
    const QStringList ids = m_selection->ids();
    if (ids.isEmpty())
        co_return;
    // The container is passed as a function, so the helper can look it up again instead of holding
    // a pointer across its waits. The selection ends only when the helper reports true.
    auto showing = showEachInOrder([this] { return container(); }, hiddenLiveCategoriesProvider, ids, alive);
    if (co_await std::move(showing))
        m_selection->cancel();
}

void LiveCategoriesSectionState::toggle(const QString &categoryId, bool shown)
{
    start(setShown(categoryId, shown));
}

void LiveCategoriesSectionState::up(const QString &categoryId)
{
    start(moveUp(categoryId));
}

void LiveCategoriesSectionState::down(const QString &categoryId)
{
    start(moveDown(categoryId));
}

void LiveCategoriesSectionState::requestHideAll()
{
    start(hideAll());
}

void LiveCategoriesSectionState::requestShowAll()
{
    start(showAll());
}

void LiveCategoriesSectionState::requestUnhideAllChannels()
{
    start(unhideAllChannels());
}

void LiveCategoriesSectionState::beginSelection()
{
    m_selection->begin(m_rows->ids());
}

void LiveCategoriesSectionState::selectAllListed()
{
    m_selection->selectAll(m_rows->ids());
}

void LiveCategoriesSectionState::requestHideSelected()
{
    start(hideSelected());
}

void LiveCategoriesSectionState::requestShowSelected()
{
    start(showSelected());
}

void LiveCategoriesSectionState::openCategory(const QString &categoryId, const QString &name)
{
    // Without a root navigator there is nowhere to push the page, and the tap does nothing.
    Navigator *nav = Navigator::rootNavigator();
    if (!nav)
        return;
    nav->push(QVariant(settingsPageUrl(QStringLiteral("CategoryChannelsSection"))),
              {{QStringLiteral("categoryId"), categoryId}, {QStringLiteral("categoryName"), name}});
}

void LiveCategoriesSectionState::start(QCoro::Task<void> task)
{
    // The lambda captures nothing and takes the task as a parameter, because a coroutine's
    // parameters live in its own frame, while captures would go with the temporary lambda at the
    // first suspension.
    [](QCoro::Task<void> work) -> QCoro::Task<void> {
        try {
            co_await std::move(work);
        } catch (...) {
            // The hidden sets log their own write failures; the page shows what they hold.
            captureSilent(std::current_exception(), {}, QStringLiteral("live category visibility"));
        }
    }(std::move(task));
}

} // namespace zv
