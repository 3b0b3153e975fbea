#include "web/web_engine_page_port.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQuickWebEngineProfile>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>

#include <coroutine>

Q_LOGGING_CATEGORY(lcWebPage, "zv.web.page")

namespace zv {

QQuickWebEngineProfile *webPageProfile()
{
    // Parented to the application, so it outlives every page and goes with it.
    static QPointer<QQuickWebEngineProfile> profile;
    if (!profile) {
        profile = new QQuickWebEngineProfile(QCoreApplication::instance());
        profile->setOffTheRecord(true);
        profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    }
    return profile;
}

// One script's answer: the port completes it, or answers none when it goes first. The waiting
// coroutine resumes from the event loop, never inside the view's callback or the port's
// destructor.
struct WebEnginePagePort::PendingScript
{
    bool done = false;
    std::optional<QString> result;
    std::coroutine_handle<> waiter;

    void complete(std::optional<QString> value)
    {
        if (done)
            return;
        done = true;
        result = std::move(value);
        if (const auto h = std::exchange(waiter, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter
    {
        std::shared_ptr<PendingScript> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
        std::optional<QString> await_resume() { return state->result; }
    };
};

// The object a page posts to on one channel.
class WebEnginePagePort::ChannelObject : public QObject
{
    Q_OBJECT
public:
    explicit ChannelObject(MessageHandler onMessage) : m_onMessage(std::move(onMessage)) {}
    // Messages that come while it is being removed go nowhere.
    void drop() { m_onMessage = nullptr; }

public slots:
    void postMessage(const QString &text)
    {
        if (m_onMessage)
            m_onMessage(text);
    }

private:
    MessageHandler m_onMessage;
};

// Gives the keyboard focus back to the program after a click into the page: the view needs the
// focus on a press to pass mouse input to the page, and then keeps it, so keys would reach the
// page and not the screen. Remembers the window's last focus item outside the view and, after
// each button release that leaves the focus inside the view, gives it back to that item.
class WebEnginePagePort::FocusReturn : public QObject
{
public:
    explicit FocusReturn(QQuickItem *view) : m_view(view)
    {
        connect(view, &QQuickItem::windowChanged, this, &FocusReturn::follow);
        follow(view->window());
    }

private:
    bool insideView(QQuickItem *item) const
    {
        for (; item; item = item->parentItem())
            if (item == m_view)
                return true;
        return false;
    }

    void follow(QQuickWindow *window)
    {
        if (m_window) {
            m_window->removeEventFilter(this);
            disconnect(m_window, nullptr, this, nullptr);
        }
        m_window = window;
        if (!window)
            return;
        window->installEventFilter(this);
        connect(window, &QQuickWindow::activeFocusItemChanged, this, [this] { remember(); });
        remember();
    }

    void remember()
    {
        QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
        if (focused && !insideView(focused))
            m_before = focused;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::MouseButtonRelease) {
            // After the release has reached the page.
            QMetaObject::invokeMethod(this, [this] {
                if (!m_window || !m_before || !insideView(m_window->activeFocusItem()))
                    return;
                // Letting go below moves the focus, which would be remembered in its place.
                const QPointer<QQuickItem> before = m_before;
                // A focus scope around the view would hand the focus straight back to the page
                // it last held, so the page lets go of it first, scope by scope.
                for (int depth = 0; depth < 16 && m_window && insideView(m_window->activeFocusItem()); ++depth)
                    m_window->activeFocusItem()->setFocus(false, Qt::MouseFocusReason);
                if (before) {
                    before->forceActiveFocus(Qt::MouseFocusReason);
                    m_before = before;
                }
            }, Qt::QueuedConnection);
        }
        return false;
    }

    QQuickItem *m_view;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_before;
};

namespace {

// A result as the controller reads it: numbers in their shortest form, texts as they are,
// anything else as its JSON text. Undefined (which is also what a failed script gives) is none.
std::optional<QString> resultText(const QVariant &result)
{
    if (!result.isValid() || result.isNull())
        return std::nullopt;
    switch (result.typeId()) {
    case QMetaType::QString:
        return result.toString();
    case QMetaType::Bool:
        return result.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(result.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        break;
    }
    const auto json = QJsonValue::fromVariant(result);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    return result.toString();
}

} // namespace

std::unique_ptr<WebEnginePagePort> WebEnginePagePort::create(QQmlEngine &engine)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/zv_web/WebPageView.qml")));
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("profile"), QVariant::fromValue(webPageProfile())}});
    auto *view = qobject_cast<QQuickItem *>(made);
    if (!view) {
        qCWarning(lcWebPage) << "the page view could not be made:" << component.errorString();
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    return std::unique_ptr<WebEnginePagePort>(new WebEnginePagePort(view));
}

WebEnginePagePort::WebEnginePagePort(QQuickItem *view)
    : m_view(view)
    , m_focusReturn(std::make_unique<FocusReturn>(view))
{
    m_channel = qobject_cast<QWebChannel *>(view->property("webChannel").value<QObject *>());
    if (!m_channel)
        qCWarning(lcWebPage) << "the page view has no channel";
    // The view's request types are public while the view's class is not, so by name.
    connect(view, SIGNAL(navigationRequested(QWebEngineNavigationRequest *)), this,
            SLOT(onNavigationRequested(QWebEngineNavigationRequest *)));
    connect(view, SIGNAL(newWindowAsked(QUrl)), this, SLOT(onNewWindowAsked(QUrl)));
    connect(view, SIGNAL(loadingChanged(QWebEngineLoadingInfo)), this, SLOT(onLoadingChanged(QWebEngineLoadingInfo)));
    connect(view, SIGNAL(scriptAnswered(int, QVariant)), this, SLOT(onScriptAnswered(int, QVariant)));
}

WebEnginePagePort::~WebEnginePagePort()
{
    for (auto *object : std::as_const(m_channels))
        object->drop();
    const auto pending = std::exchange(m_pending, {});
    for (const auto &script : pending)
        script->complete(std::nullopt);
    m_focusReturn.reset();
    if (m_view) {
        disconnect(m_view, nullptr, this, nullptr);
        m_view->setParentItem(nullptr);
        delete m_view.data();
    }
    qDeleteAll(m_channels);
}

bool WebEnginePagePort::loadHtml(const QString &html, const QUrl &baseUrl)
{
    if (!m_view)
        return false;
    m_ownLoadPending = QMetaObject::invokeMethod(m_view, "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, baseUrl));
    return m_ownLoadPending;
}

void WebEnginePagePort::runScript(const QString &script)
{
    if (m_view)
        QMetaObject::invokeMethod(m_view, "runJavaScript", Q_ARG(QString, script));
}

QCoro::Task<std::optional<QString>> WebEnginePagePort::runScriptWithResult(const QString &script)
{
    auto pending = std::make_shared<PendingScript>();
    const int token = ++m_nextToken;
    if (m_view && QMetaObject::invokeMethod(m_view, "runWithResult", Q_ARG(QString, script), Q_ARG(int, token)))
        m_pending.insert(token, pending);
    else
        pending->complete(std::nullopt);
    co_return co_await PendingScript::Awaiter{pending};
}

void WebEnginePagePort::onScriptAnswered(int token, const QVariant &result)
{
    if (const auto pending = m_pending.take(token))
        pending->complete(resultText(result));
}

void WebEnginePagePort::addChannel(const QString &name, MessageHandler onMessage)
{
    if (!m_channel)
        return;
    removeChannel(name);
    auto *object = new ChannelObject(std::move(onMessage));
    m_channels.insert(name, object);
    m_channel->registerObject(name, object);
}

void WebEnginePagePort::removeChannel(const QString &name)
{
    auto *object = m_channels.take(name);
    if (!object)
        return;
    object->drop();
    if (m_channel)
        m_channel->deregisterObject(object);
    // It may be the one whose message is being handled right now.
    object->deleteLater();
}

void WebEnginePagePort::setNavigationDecider(NavigationDecider decider)
{
    m_decider = std::move(decider);
}

QQuickItem *WebEnginePagePort::item() const
{
    return m_view;
}

bool WebEnginePagePort::allows(const QUrl &url, Request kind) const
{
    return !m_decider || m_decider(url, kind);
}

void WebEnginePagePort::onNavigationRequested(QWebEngineNavigationRequest *request)
{
    if (m_ownLoadPending && request->isMainFrame() && request->url().scheme() == u"data") {
        m_ownLoadPending = false;
        request->accept();
        return;
    }
    if (allows(request->url(), Request::navigation))
        request->accept();
    else
        request->reject();
}

void WebEnginePagePort::onNewWindowAsked(const QUrl &url)
{
    // Asked for what the decider does with it (the controller opens some links in the
    // browser); the view never opens the window itself.
    allows(url, Request::newWindow);
}

void WebEnginePagePort::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
        qCDebug(lcWebPage).noquote() << info.errorString() << "code" << info.errorCode() << info.url().toDisplayString();
}

WebPagePortFactory webEnginePagePortFactory(QQmlEngine &engine)
{
    return [engine = QPointer<QQmlEngine>(&engine)]() -> std::unique_ptr<WebPagePort> {
        if (!engine)
            return nullptr;
        return WebEnginePagePort::create(*engine);
    };
}

} // namespace zv

#include "web_engine_page_port.moc"
