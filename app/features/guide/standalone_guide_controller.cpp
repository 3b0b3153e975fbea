/*
 * Lays out the category picker's rows, pushes the guide page on the root navigator and keeps that
 * page's current category. The categories come from liveCategoriesProvider through rebuild(),
 * which also looks up the name of the category the page was opened with. pick() starts
 * runPicker(), which gives a picker model its own copy of the list. The model's choose() calls
 * back into applyPick(), and that changes what the bar reads. Until a list with entries has
 * arrived, pick() does nothing.
 */
#include "features/guide/standalone_guide_controller.h"

#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/guide/guide_routes.h"
#include "state/live/live_lists.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>
#include <QQuickItem>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcStandaloneGuide, "zv.guide.standalone")

const QUrl kStandaloneGuidePageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/StandaloneGuideScreen.qml"));
const QUrl kGuidePickerUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/GuideCategoryPicker.qml"));

} // namespace

GuidePickerLayout guidePickerLayout(const QList<Category> &categories, const std::optional<QString> &currentId,
                                    const QString &filter)
{
    GuidePickerLayout layout;
    const QString query = filter.trimmed().toLower();
    if (!query.isEmpty()) {
        for (const Category &category : categories)
            if (category.categoryName().toLower().contains(query))
                layout.rows.append(GuidePickerRow{category.categoryId(), category.categoryName(), category.categoryId() == currentId});
        // With a query the offset stays 0 and the All row is left out, so row 0 is the first
        // match. No match gives an empty list and no focus.
        layout.focusRow = layout.rows.isEmpty() ? -1 : 0;
        return layout;
    }
    layout.rows.append(GuidePickerRow{std::nullopt, uiText(QStringLiteral("all")), !currentId});
    // Without an id the All row, row 0, is the current one; otherwise -1 stands until a category
    // matches, and remains if none does.
    int current = currentId ? -1 : 0;
    for (const Category &category : categories) {
        const bool selected = currentId && category.categoryId() == *currentId;
        // The size before the append is the index this row is about to get. Should an id occur
        // twice, both rows are marked selected but the first keeps the focus.
        if (selected && current < 0)
            current = int(layout.rows.size());
        layout.rows.append(GuidePickerRow{category.categoryId(), category.categoryName(), selected});
    }
    // As All takes row 0, the fifth category is row 5: it opens at (5 - 2) * 56 = 168 pixels, with
    // rows 3 and 4 above it. Rows 0 to 2 open unscrolled.
    layout.focusRow = current;
    // The current row opens as the third visible one.
    layout.initialOffset = current > 2 ? (current - 2) * guidePickerRowHeight : 0;
    return layout;
}

QString guideBarLabel(const std::optional<QString> &categoryId, const std::optional<QString> &displayName)
{
    // The id is tested first, so a name without an id still reads as all channels. An id whose
    // name is not known, because the list is not there yet or lacks it, falls through to the
    // general label.
    if (!categoryId)
        return uiText(QStringLiteral("all"));
    if (displayName)
        return *displayName;
    return uiText(QStringLiteral("guide"));
}

// Finishes when the pushed page has ended, not when it is shown. Missing ids travel as empty
// strings; setCategoryIdText() turns an empty category back into none.
QCoro::Task<void> openStandaloneGuideScreen(QObject *context, std::optional<QString> categoryId,
                                            std::optional<QString> initialStreamId)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcStandaloneGuide) << "no root navigator to show the guide on";
        co_return;
    }
    NavRoute *route = navigator->push(QVariant(kStandaloneGuidePageUrl),
                                      {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)},
                                       {QStringLiteral("categoryId"), categoryId.value_or(QString())},
                                       {QStringLiteral("initialStreamId"), initialStreamId.value_or(QString())}});
    auto ending = route->ended();
    co_await std::move(ending);
}

// Members are initialised in declaration order, so m_layout, declared last, can be built from
// m_categories and m_currentId. It must read the members, since the parameters have been moved
// from by then.
GuideCategoryPickerModel::GuideCategoryPickerModel(QList<Category> categories, std::optional<QString> currentId, Pick pick,
                                                   QObject *parent)
    : QAbstractListModel(parent)
    , m_categories(std::move(categories))
    , m_currentId(std::move(currentId))
    , m_pick(std::move(pick))
    , m_layout(guidePickerLayout(m_categories, m_currentId, QString()))
{
}

int GuideCategoryPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_layout.rows.size());
}

QVariant GuideCategoryPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_layout.rows.size())
        return {};
    const GuidePickerRow &row = m_layout.rows.at(index.row());
    switch (role) {
    case IsAllRole:
        return row.isAll();
    case NameRole:
        return row.name;
    case SelectedRole:
        return row.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> GuideCategoryPickerModel::roleNames() const
{
    return {{IsAllRole, "isAll"}, {NameRole, "name"}, {SelectedRole, "selected"}};
}

void GuideCategoryPickerModel::setQuery(const QString &query)
{
    // Compares the text as typed: adding a trailing space still resets the model, although the
    // trimmed query gives the same rows.
    if (m_query == query)
        return;
    m_query = query;
    // The layout may change only between these two calls, or views would hold indexes into the old
    // rows. queryChanged follows them, so a reader of focusRow or initialOffset finds the new rows
    // in place.
    beginResetModel();
    m_layout = guidePickerLayout(m_categories, m_currentId, m_query);
    endResetModel();
    Q_EMIT queryChanged();
}

bool GuideCategoryPickerModel::choose(int row)
{
    if (row < 0 || row >= m_layout.rows.size())
        return false;
    // A copy, so the row stays valid even if the callback leads to a new query that replaces
    // m_layout.
    const GuidePickerRow chosen = m_layout.rows.at(row);
    if (m_pick) {
        if (chosen.isAll())
            m_pick(std::nullopt, std::nullopt);
        else
            m_pick(chosen.id, chosen.name);
    }
    return true;
}

StandaloneGuideController::StandaloneGuideController(QObject *parent) : ContainerBoundController(parent)
{
    // The bar label can be translated text, so a change of language has to announce it again
    // although neither id nor name has changed.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &StandaloneGuideController::categoryChanged);
}

StandaloneGuideController::~StandaloneGuideController() = default;

// Sets the id only; the name comes from rebuild(). The id therefore has to be set before the first
// list with entries arrives, or the bar shows its general label.
void StandaloneGuideController::setCategoryIdText(const QString &id)
{
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (next == m_catId)
        return;
    m_catId = next;
    Q_EMIT categoryChanged();
}

QQuickItem *StandaloneGuideController::view() const
{
    return m_view;
}

void StandaloneGuideController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void StandaloneGuideController::onAttached(ProviderContainer &container)
{
    // m_ref has to exist before bind(), because rebuild() watches through it.
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void StandaloneGuideController::rebuild()
{
    const AsyncValue<QList<Category>> categories = m_ref->watch(liveCategoriesProvider);
    // An error counts as no categories, even if an older value is still held, and loading without
    // a value does too; canPick is then false.
    const QList<Category> list = categories.hasError() ? QList<Category>{} : categories.valueOr({});
    m_categories = list;
    // Tried once, whether or not the id is found, so later lists do not rename the bar. The picker
    // needs a list with entries to open, so this lookup comes before its picks and cannot
    // overwrite one.
    if (!m_nameResolved && !list.isEmpty()) {
        m_nameResolved = true;
        if (m_catId) {
            for (const Category &category : list) {
                if (category.categoryId() == *m_catId) {
                    m_displayName = category.categoryName();
                    break;
                }
            }
            Q_EMIT categoryChanged();
        }
    }
    Q_EMIT categoriesChanged();
}

void StandaloneGuideController::applyPick(std::optional<QString> id, std::optional<QString> name)
{
    // Both values change before the one signal, so the bar does not show the new id with the old
    // name.
    m_catId = std::move(id);
    m_displayName = std::move(name);
    Q_EMIT categoryChanged();
}

void StandaloneGuideController::pick()
{
    if (m_pickerOpen || m_categories.isEmpty())
        return;
    detail::detachTask(runPicker(), "guide category picker");
}

QCoro::Task<void> StandaloneGuideController::runPicker()
{
    // Taken before the await: the controller can be destroyed while the picker is open, and its
    // members may be touched afterwards only if this still holds.
    const LifeCheck alive = m_life.check();
    // Set before the coroutine first suspends, so a second pick() finds it and opens nothing.
    m_pickerOpen = true;
    QPointer<StandaloneGuideController> self(this);
    // The coroutine owns the model, which thus lives until the popup has been answered. It works
    // on copies, so a category list that reloads meanwhile does not shift the rows being chosen
    // from.
    auto model = std::make_unique<GuideCategoryPickerModel>(
        m_categories, m_catId, [self](std::optional<QString> id, std::optional<QString> name) {
            if (self)
                self->applyPick(std::move(id), std::move(name));
        });
    // Without a view, or once that item is gone, the controller itself serves as the popup's
    // context.
    QObject *over = m_view ? static_cast<QObject *>(m_view.data()) : this;
    auto asking = askPopup(over, kGuidePickerUrl,
                           withRootNavigator({{QStringLiteral("picker"), QVariant::fromValue<QObject *>(model.get())}}));
    co_await std::move(asking);
    if (!alive)
        co_return;
    m_pickerOpen = false;
}

} // namespace zv
