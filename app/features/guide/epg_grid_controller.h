#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"
#include "widgets/programme_actions.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class ClockTimer;
class ViewRef;

// The time-by-channel guide: eight hours from the current half hour on a common axis of 4 px
// per minute, one 64-px row per channel, and a cursor (a time on one row) moved by keys. The
// controller keeps the window, the cursor and the channel list; each visible row has its own
// EpgGridRowModel, which alone watches its channel's schedule. Times are epoch seconds.
// UI thread only.

namespace epg_grid {
inline constexpr int pxPerMinute = 4;
inline constexpr int rowHeight = 64;
inline constexpr int logoWidth = 118;
inline constexpr int headerHeight = 32;
inline constexpr qint64 windowSeconds = 8 * 3600;
inline constexpr qint64 slotSeconds = 1800;
inline constexpr int maxRows = 2000;
inline constexpr int primeCount = 300;
inline constexpr int logoReach = 50;
inline constexpr std::chrono::seconds tickPeriod{60};
} // namespace epg_grid

// The start of the half hour holding `seconds` in local time: minus the local minutes past
// :00 or :30 and the seconds, so a repeated hour of a clock change stays in its own hour.
qint64 epgFlooredSlot(qint64 seconds);
// Whole minutes from `start` to `t`, truncated, times 4 px.
int epgGridX(qint64 start, qint64 t);
// The first programme in list order with start <= t < stop.
std::optional<EpgProgramme> epgProgrammeAt(const QList<EpgProgramme> &programmes, qint64 t);
// The programmes of a list sorted by start that overlap [start, end), found by binary search.
QList<EpgProgramme> epgProgrammesInWindow(const QList<EpgProgramme> &sorted, qint64 start, qint64 end);
// The rows to prime, nearest `initialRow` first, at most `limit`.
QList<int> epgPrimingRows(int initialRow, int count, int limit);

// The horizontal offset that brings x into view (80 px kept left of it, 140 right), clamped
// into [0, contentWidth - viewportWidth]; none when it is in view already.
std::optional<double> epgCursorScrollTarget(double x, double offset, double viewportWidth, double contentWidth);
// The vertical offset that brings row `row` into view with one row kept above or below it,
// clamped into [0, contentHeight - viewportHeight]; none when it is in view already.
std::optional<double> epgRowScrollTarget(int row, double offset, double viewportHeight, double contentHeight);

// What the programme sheet offers, in its order; the first is focused. None: only Close.
struct EpgSheetActions
{
    bool watch = false;
    bool record = false;
    bool remind = false;
    bool operator==(const EpgSheetActions &) const = default;
};
EpgSheetActions epgSheetActionsFor(ProgrammeState state, bool canRecord);

// The sheet as asked: what it shows and offers. Answers the chosen action ("watch", "record",
// "remind"), empty when closed without one.
struct EpgSheetAsk
{
    QString channelName;
    EpgProgramme programme;
    bool live = false;
    EpgSheetActions actions;
};
using EpgSheetAsker = std::function<QCoro::Task<QString>(QObject *context, EpgSheetAsk ask)>;
// The default shows ProgrammeDetailSheet over the window of `context`; tests answer here.
extern const Provider<EpgSheetAsker> epgSheetAskerProvider;

// The shown channels as a list model for the logo column.
class EpgGridChannelModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { NameRole = Qt::UserRole + 1, StreamIdRole, LogoUrlRole, LogoPlateRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setChannels(QList<LiveChannel> channels);
    const QList<LiveChannel> &channels() const { return m_channels; }
    void refreshLogos();

private:
    QList<LiveChannel> m_channels;
};

class EpgGridController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY inputsChanged FINAL)
    // A QList<LiveChannel>, shown as given; anything else lets categoryId choose.
    Q_PROPERTY(QVariant channels READ channels WRITE setChannels NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString initialStreamId READ initialStreamId WRITE setInitialStreamId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool autofocus READ autofocus WRITE setAutofocus NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool handsPlayBack READ handsPlayBack WRITE setHandsPlayBack NOTIFY inputsChanged FINAL)
    // The item the sheet and the player open over.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY inputsChanged FINAL)

    Q_PROPERTY(ListState listState READ listState NOTIFY listChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY listChanged FINAL)
    Q_PROPERTY(QAbstractListModel *channelModel READ channelModel CONSTANT FINAL)

    Q_PROPERTY(double windowStart READ windowStartD NOTIFY windowChanged FINAL)
    Q_PROPERTY(double windowEnd READ windowEndD NOTIFY windowChanged FINAL)
    Q_PROPERTY(int gridWidth READ gridWidth NOTIFY windowChanged FINAL)
    // One map per half hour: {x, text}.
    Q_PROPERTY(QVariantList timeLabels READ timeLabels NOTIFY windowChanged FINAL)
    // The now line; -1 outside the window.
    Q_PROPERTY(int nowX READ nowX NOTIFY nowChanged FINAL)
    Q_PROPERTY(double cursorTime READ cursorTimeD NOTIFY cursorChanged FINAL)
    Q_PROPERTY(int cursorRow READ cursorRow NOTIFY cursorChanged FINAL)
    Q_PROPERTY(int cursorX READ cursorX NOTIFY cursorChanged FINAL)
    // The block under the cursor on the cursor row, as its row draws it: x and width; width 0
    // when no programme lies under the cursor. Changes with the row as well.
    Q_PROPERTY(int focusX READ focusX NOTIFY focusBoxChanged FINAL)
    Q_PROPERTY(int focusWidth READ focusWidth NOTIFY focusBoxChanged FINAL)
    // The cursor row's channel has no programmes (loading, failed or none).
    Q_PROPERTY(bool guideUnavailable READ guideUnavailable NOTIFY cursorScheduleChanged FINAL)

public:
    enum class ListState { Loading, Failed, Empty, Ready };
    Q_ENUM(ListState)

    explicit EpgGridController(QObject *parent = nullptr);
    ~EpgGridController() override;

    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString &id);
    QVariant channels() const { return m_channelsInput; }
    void setChannels(const QVariant &channels);
    QString initialStreamId() const { return m_initialStreamId; }
    void setInitialStreamId(const QString &id);
    bool autofocus() const { return m_autofocus; }
    void setAutofocus(bool on);
    bool handsPlayBack() const { return m_handsPlayBack; }
    void setHandsPlayBack(bool on);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    ListState listState() const { return m_listState; }
    int count() const { return int(m_channelModel.channels().size()); }
    QAbstractListModel *channelModel() { return &m_channelModel; }
    const QList<LiveChannel> &shownChannels() const { return m_channelModel.channels(); }
    std::optional<LiveChannel> channelAt(int row) const;
    // The container the rows watch their schedules in; null until attached.
    ProviderContainer *stateContainer() const { return container(); }

    qint64 windowStart() const { return m_start; }
    qint64 windowEnd() const { return m_start + epg_grid::windowSeconds; }
    double windowStartD() const { return double(m_start); }
    double windowEndD() const { return double(windowEnd()); }
    int gridWidth() const { return epgGridX(m_start, windowEnd()); }
    QVariantList timeLabels() const;
    qint64 nowSeconds() const;
    int nowX() const;
    qint64 cursorTime() const { return m_cursor; }
    double cursorTimeD() const { return double(m_cursor); }
    int cursorRow() const { return m_row; }
    int cursorX() const { return epgGridX(m_start, m_cursor); }
    int focusX() const { return m_focusX; }
    int focusWidth() const { return m_focusWidth; }
    bool guideUnavailable() const { return m_cursorProgrammes.isEmpty(); }
    const QList<EpgProgramme> &cursorProgrammes() const { return m_cursorProgrammes; }
    // The offset of the rows list the first showing asks for: (row - 1) x 64, at least 0.
    int initialOffset() const { return m_initialRow > 0 ? (m_initialRow - 1) * epg_grid::rowHeight : 0; }

    // Handled or not; unhandled keys go on to the host.
    Q_INVOKABLE bool handleKey(int key);
    Q_INVOKABLE void moveTime(int direction);
    Q_INVOKABLE bool moveRow(int delta);
    Q_INVOKABLE void select();
    // A click on a block: the sheet of that programme on that row.
    Q_INVOKABLE void openDetailsAt(int row, qint64 start);
    // The scroll targets for the view's current offsets; NaN when nothing moves.
    Q_INVOKABLE double cursorScrollTarget(double offset, double viewportWidth) const;
    Q_INVOKABLE double rowScrollTarget(int row, double offset, double viewportHeight) const;

    // The whole of the programme sheet: ask, then run the chosen action; completes with it.
    QCoro::Task<void> openDetails(LiveChannel channel, EpgProgramme programme);
    QCoro::Task<void> watch(LiveChannel channel, std::optional<EpgProgramme> programme);

Q_SIGNALS:
    void inputsChanged();
    void listChanged();
    void windowChanged();
    void nowChanged();
    void cursorChanged();
    void cursorScheduleChanged();
    void focusBoxChanged();
    // A row left or became the cursor row (both may be the same row).
    void cursorRowsTouched(int previousRow, int row);
    void scrollToCursorRequested();
    void scrollToRowRequested(int row);
    // Once, after the first non-empty list: the rows list's start offset.
    void initialScrollRequested(int offset);
    // Each autofocus attempt: the view takes the focus unless it holds it.
    void focusRequested();
    void playRequested(const QVariant &playable);
    // The sheet closed: the grid takes the focus back.
    void sheetClosed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebind();
    void rebuild();
    void onTick();
    void setCursor(qint64 time, int row);
    void bindCursorSchedule();
    void updateFocusBox();
    void firstShowing();
    void primeLogos();
    QCoro::Task<void> prime(QList<LiveChannel> channels);
    QCoro::Task<void> focusAttempts();
    QCoro::Task<void> runAction(LiveChannel channel, EpgProgramme programme, QString action);
    Clock &clock() const;
    QObject *context();

    QString m_categoryId;
    QVariant m_channelsInput;
    QString m_initialStreamId;
    bool m_autofocus = false;
    bool m_handsPlayBack = false;
    QPointer<QQuickItem> m_view;

    ListState m_listState = ListState::Loading;
    EpgGridChannelModel m_channelModel;
    qint64 m_start = 0;
    qint64 m_cursor = 0;
    int m_row = 0;
    int m_initialRow = 0;
    bool m_shownOnce = false;
    int m_logoRevision = -1;
    int m_logoRow = -1;
    QList<EpgProgramme> m_cursorProgrammes;
    QString m_cursorStreamId;
    int m_focusX = 0;
    int m_focusWidth = 0;
    int m_focusRow = -1;

    std::unique_ptr<ViewRef> m_ref;
    std::unique_ptr<ViewRef> m_cursorRef;
    std::unique_ptr<ClockTimer> m_tick;
    LifeGuard m_life;
};

// The blocks of one visible row: its channel's schedule clipped to the window, each with x,
// width, title, kind ("live", "ended", "upcoming") and focus, and the cursor marker when the
// cursor row has no programme under the cursor. It watches the schedule only while active
// (a pooled delegate is not), and redraws only when the window moves, the cursor enters or
// leaves the row, or a programme of the row starts or ends.
class EpgGridRowModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(zv::EpgGridController *grid READ grid WRITE setGrid NOTIFY inputsChanged FINAL)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY inputsChanged FINAL)
    // No programmes: "no_guide_data".
    Q_PROPERTY(bool empty READ empty NOTIFY blocksChanged FINAL)
    // The cursor marker's x; -1 when not shown.
    Q_PROPERTY(int markerX READ markerX NOTIFY blocksChanged FINAL)

public:
    enum Role { XRole = Qt::UserRole + 1, WidthRole, TitleRole, KindRole, FocusedRole, StartRole };

    struct Block
    {
        int x = 0;
        int width = 0;
        QString title;
        QString kind;
        bool focused = false;
        qint64 start = 0;
        bool operator==(const Block &) const = default;
    };

    explicit EpgGridRowModel(QObject *parent = nullptr);
    ~EpgGridRowModel() override;

    EpgGridController *grid() const { return m_grid; }
    void setGrid(EpgGridController *grid);
    int row() const { return m_row; }
    void setRow(int row);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool empty() const { return m_empty; }
    int markerX() const { return m_markerX; }
    const QList<Block> &blocks() const { return m_blocks; }
    // Whether this row watches a schedule now.
    bool watching() const { return bool(m_ref); }

    Q_INVOKABLE void openDetails(int index);
    // The block whose box (its width less the 2 px gap, 2 px in from the row's edges) holds the
    // point; -1 when none.
    Q_INVOKABLE int blockAt(double x, double y) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override {}
    void componentComplete() override;

    // The blocks of `programmes` in the window [start, end) at `now`; the one under
    // `cursor` (when given) focused.
    static QList<Block> blocksFor(const QList<EpgProgramme> &windowed, qint64 start, qint64 end, qint64 now,
                                  std::optional<qint64> cursor);

Q_SIGNALS:
    void inputsChanged();
    void blocksChanged();

private:
    void rebind();
    void redraw();
    void onNow();

    QPointer<EpgGridController> m_grid;
    int m_row = -1;
    bool m_active = true;
    bool m_complete = false;
    QString m_streamId;
    QList<EpgProgramme> m_programmes;
    QList<EpgProgramme> m_windowed;
    QList<Block> m_blocks;
    int m_markerX = -1;
    bool m_empty = true;
    qint64 m_nextChange = 0;
    std::unique_ptr<ViewRef> m_ref;
    QList<QMetaObject::Connection> m_connections;
};

// The grid's programme block items: made from `delegate` and, when a row lets blocks go, kept
// (hidden, out of the scene) for the next row to take, so a row scrolling in sets a few
// properties on blocks instead of building them. At most `spareLimit` wait.
class EpgGridBlockPool : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged FINAL)
    // The blocks waiting, for the bench's count of the blocks alive.
    Q_PROPERTY(int spares READ spares NOTIFY sparesChanged FINAL)

public:
    static constexpr int spareLimit = 40;

    using QObject::QObject;
    ~EpgGridBlockPool() override;

    QQmlComponent *delegate() const { return m_delegate; }
    void setDelegate(QQmlComponent *delegate);
    int spares() const { return int(m_spares.size()); }

    // A block with these properties: a spare when one waits, else a new one; null when the
    // delegate cannot make one.
    QQuickItem *take(const QVariantMap &properties);
    void giveBack(QQuickItem *block);

Q_SIGNALS:
    void delegateChanged();
    void sparesChanged();

private:
    QPointer<QQmlComponent> m_delegate;
    QList<QPointer<QQuickItem>> m_spares;
};

// A row's blocks, one per line of `model`, as children of this item's parent drawn under its
// later children (the empty-row text, the marker). Blocks come from and go back to `pool`.
class EpgGridBlocks : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(zv::EpgGridRowModel *model READ model WRITE setModel NOTIFY inputsChanged FINAL)
    Q_PROPERTY(zv::EpgGridBlockPool *pool READ pool WRITE setPool NOTIFY inputsChanged FINAL)

public:
    explicit EpgGridBlocks(QQuickItem *parent = nullptr);
    ~EpgGridBlocks() override;

    EpgGridRowModel *model() const { return m_model; }
    void setModel(EpgGridRowModel *model);
    EpgGridBlockPool *pool() const { return m_pool; }
    void setPool(EpgGridBlockPool *pool);

Q_SIGNALS:
    void inputsChanged();

protected:
    void componentComplete() override;

private:
    void rebuild();
    void insert(int first, int last);
    void remove(int first, int last);
    void update(int first, int last);
    void renumber(int from);
    QVariantMap propertiesOf(int row) const;
    void releaseAll();

    QPointer<EpgGridRowModel> m_model;
    QPointer<EpgGridBlockPool> m_pool;
    QList<QPointer<QQuickItem>> m_blocks;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace zv
