/*
 * Opens a text entry sheet built from QML, passes its edits to the caller and gives the focus back
 * when it closes. open() does the work: it notes where the focus belongs, creates the sheet and
 * ties a SheetRelay to it. The relay's finished() is the one way out; it starts the focus return
 * and then calls onClosed. show() wraps open() for QML, and showTvKeyboard() wraps it as a
 * coroutine.
 */
#include "widgets/tv_keyboard.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "widgets/dpad_focus.h"
#include "widgets/focus_return.h"
#include "widgets/own_keyboard_switch.h"

#include <QCoroSignal>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcTvKeyboard, "zv.widgets.keyboard")

const QUrl kSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/TvKeyboardSheet.qml"));

// Lives as long as one sheet: relays its signals to the caller and keeps Back inside it.
class SheetRelay : public QObject
{
public:
    SheetRelay(QObject *sheet, QQuickWindow *window, const FocusReturn &back, std::function<void(const QString &)> onChanged,
               std::function<void()> onClosed)
        : QObject(sheet)
        , m_sheet(sheet)
        , m_window(window)
        , m_back(back)
        , m_onChanged(std::move(onChanged))
        , m_onClosed(std::move(onClosed))
    {
        // A keyboard or popup opened from this sheet's close (a second question) hands the focus
        // back to where this one would.
        if (QQuickItem *item = popupItemOf(sheet))
            m_entry = std::make_unique<OpenPopupEntry>(item, back);
        // Filters installed later run first, so this one sees Back before the shell does.
        window->installEventFilter(this);
    }

    void edited(const QString &text)
    {
        if (m_onChanged)
            m_onChanged(text);
    }

    // Runs its body once, however often the sheet reports its end. The filter goes first, so Back
    // reaches the page again.
    void finished()
    {
        if (m_done)
            return;
        m_done = true;
        if (m_window)
            m_window->removeEventFilter(this);
        // Only queues the focus return for a later turn. If onClosed opens another popup and that
        // takes the focus, attempt() finds it there and leaves it alone.
        TvKeyboard::restoreFocusAfterKeyboard(m_window ? m_back.target(m_window) : nullptr);
        // Moved to a local, so the callback does not depend on this object while it runs.
        // deleteLater() keeps the sheet alive until control is back in the event loop.
        auto onClosed = std::move(m_onClosed);
        m_sheet->deleteLater();
        if (onClosed)
            onClosed();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || m_done || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Escape && key != Qt::Key_Back)
            return false;
        // Only asks the sheet to end. The clean-up waits for its finished signal, so Back and the
        // sheet's own way of closing share one path.
        QMetaObject::invokeMethod(m_sheet, "done");
        event->accept();
        return true;
    }

private:
    QObject *m_sheet;
    QPointer<QQuickWindow> m_window;
    FocusReturn m_back;
    std::unique_ptr<OpenPopupEntry> m_entry;
    std::function<void(const QString &)> m_onChanged;
    std::function<void()> m_onClosed;
    bool m_done = false;
};

// Gives the relay's two methods as real slots. The sheet's signals are declared in QML and can
// only be connected by name, which needs a class with Q_OBJECT. As a child of the relay it never
// outlives m_relay.
class SheetSlots : public QObject
{
    Q_OBJECT
public:
    SheetSlots(SheetRelay *relay) : QObject(relay), m_relay(relay) {}
public Q_SLOTS:
    void edited(const QString &text) { m_relay->edited(text); }
    void finished() { m_relay->finished(); }

private:
    SheetRelay *m_relay;
};

// Whether the focus sits in a popup (a sheet or dialog opened meanwhile), which keeps it.
bool focusInPopup(const QQuickItem *target)
{
    const QQuickItem *focused = target->window() ? target->window()->activeFocusItem() : nullptr;
    // Matched by class name, because the item class that Qt Quick Controls puts around popup
    // content is private. With no window or no focused item the loop does not run and the answer
    // is false.
    for (const QQuickItem *p = focused; p; p = p->parentItem())
        if (p->inherits("QQuickPopupItem"))
            return true;
    return false;
}

// One try per turn of the event loop. A budget of 3 gives up to four tries, with 3, 2, 1 and 0
// left; a popup that holds the focus or a destroyed target ends the series early.
void attempt(QPointer<QQuickItem> target, int budget)
{
    if (!target || focusInPopup(target))
        return;
    if (target->window() && canTakeFocus(target)) {
        moveFocus(target);
        // A second look one turn later, for when something else took the focus in between. It is
        // done once, and only with budget left, so two items cannot pull the focus back and forth
        // without end.
        QTimer::singleShot(0, target, [target, budget] {
            if (!target || budget <= 0 || !target->window() || !canTakeFocus(target) || focusInPopup(target))
                return;
            if (target->window()->activeFocusItem() != target)
                moveFocus(target);
        });
        return;
    }
    if (budget > 0)
        QTimer::singleShot(0, target, [target, budget] { attempt(target, budget - 1); });
}

} // namespace

// Returns null without calling onClosed when nothing could be opened; each caller handles that
// case itself.
QObject *TvKeyboard::open(QQuickItem *context, const TvKeyboardRequest &request, std::function<void()> onClosed)
{
    QQuickWindow *window = context ? context->window() : nullptr;
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!window || !engine) {
        qCWarning(lcTvKeyboard) << "keyboard asked for by an item that is not shown";
        return nullptr;
    }
    const bool own = OwnKeyboardSwitch::read(QmlContainerLink::containerOf(context));
    // Taken before the sheet exists, so the sheet cannot be what gets recorded. When it leads to
    // no item, the focus goes back to the item that asked.
    FocusReturn back = FocusReturn::takeFor(window);
    if (!back.target(window))
        back.direct = context;

    QQmlComponent component(engine, kSheetUrl);
    const QVariantMap props{
        {QStringLiteral("parent"), QVariant::fromValue<QObject *>(window->contentItem())},
        {QStringLiteral("text"), request.text},
        {QStringLiteral("hint"), request.hint},
        {QStringLiteral("label"), request.label},
        {QStringLiteral("maxLength"), request.maxLength},
        {QStringLiteral("numeric"), request.numeric},
        {QStringLiteral("obscure"), request.obscure},
        {QStringLiteral("startUppercase"), request.startUppercase},
        {QStringLiteral("ownKeyboard"), own},
    };
    // The properties are set during creation, so the sheet's bindings and completion code already
    // see them.
    QObject *sheet = component.createWithInitialProperties(props, qmlContext(context));
    if (!sheet) {
        qCWarning(lcTvKeyboard) << "keyboard sheet failed:" << component.errorString();
        return nullptr;
    }
    // As a child of the content item the sheet goes with its window. C++ ownership keeps the QML
    // garbage collector off it, since show() hands it to script; the relay deletes it.
    sheet->setParent(window->contentItem());
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    auto *relay = new SheetRelay(sheet, window, back, request.onChanged, std::move(onClosed));
    auto *slots_ = new SheetSlots(relay);
    QObject::connect(sheet, SIGNAL(edited(QString)), slots_, SLOT(edited(QString)));
    QObject::connect(sheet, SIGNAL(finished()), slots_, SLOT(finished()));
    // Last, so that the relay is already listening to whatever the sheet emits while opening.
    QMetaObject::invokeMethod(sheet, "open");
    return sheet;
}

QObject *TvKeyboard::show(QQuickItem *context, const QVariantMap &options)
{
    // A missing option reads as an empty string, 0 or false, and a handler that is not a function
    // leaves its callback empty.
    TvKeyboardRequest request;
    request.text = options.value(QStringLiteral("text")).toString();
    request.hint = options.value(QStringLiteral("hint")).toString();
    request.label = options.value(QStringLiteral("label")).toString();
    request.maxLength = options.value(QStringLiteral("maxLength")).toInt();
    request.numeric = options.value(QStringLiteral("numeric")).toBool();
    request.obscure = options.value(QStringLiteral("obscure")).toBool();
    request.startUppercase = options.value(QStringLiteral("startUppercase")).toBool();
    const QJSValue changed = options.value(QStringLiteral("onChanged")).value<QJSValue>();
    if (changed.isCallable())
        request.onChanged = [changed](const QString &text) { QJSValue(changed).call({QJSValue(text)}); };
    const QJSValue closed = options.value(QStringLiteral("onClosed")).value<QJSValue>();
    std::function<void()> onClosed;
    if (closed.isCallable())
        onClosed = [closed] { QJSValue(closed).call(); };
    QObject *sheet = open(context, request, onClosed);
    // open() did not call it, so a script that waits for onClosed still hears the end.
    if (!sheet && onClosed)
        onClosed();
    return sheet;
}

void TvKeyboard::restoreFocus(QQuickItem *target, int budget)
{
    restoreFocusAfterKeyboard(target, budget);
}

void TvKeyboard::restoreFocusAfterKeyboard(QQuickItem *target, int budget)
{
    QPointer<QQuickItem> guarded(target);
    if (!guarded)
        return;
    QTimer::singleShot(0, guarded, [guarded, budget] { attempt(guarded, budget); });
}

// The request is taken by value, so the coroutine keeps its own copy while suspended. The wait is
// for the destruction of a helper object, which the close callback schedules; the caller therefore
// resumes in a later turn, after finished() has returned.
QCoro::Task<void> showTvKeyboard(QQuickItem *context, TvKeyboardRequest request)
{
    auto *closed = new QObject;
    auto signalled = std::make_shared<bool>(false);
    QObject *sheet = TvKeyboard::open(context, request, [closed, signalled] {
        *signalled = true;
        closed->deleteLater();
    });
    // The callback will never run here, so the helper is deleted directly.
    if (!sheet) {
        delete closed;
        co_return;
    }
    // Skips the wait when the sheet closed while open() was still running.
    if (!*signalled) {
        auto waiting = qCoro(closed, &QObject::destroyed);
        co_await std::move(waiting);
    }
}

} // namespace zv

#include "tv_keyboard.moc"
