#include "core/channels/method_channel.h"
#include "support/run_task.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zv;
using End = MethodChannel::End;

namespace {

// Each test serves its own channel names, and stops serving them at the end, so the
// process-wide registry starts every test clean.
class Serving
{
public:
    Serving(MethodChannel channel, MethodChannel::Handler handler) : m_channel(std::move(channel))
    {
        m_channel.setMethodCallHandler(std::move(handler));
    }
    ~Serving() { m_channel.setMethodCallHandler({}); }

private:
    MethodChannel m_channel;
};

// Answers "echo" with its arguments after a turn of the event loop, "sum" with the sum of a
// list, and anything else as not implemented.
QCoro::Task<QVariant> echoHandler(QString tag, QString method, QVariant args)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    if (method == QLatin1String("echo"))
        co_return QVariantList{tag, args};
    if (method == QLatin1String("sum")) {
        int sum = 0;
        for (const QVariant &v : args.toList())
            sum += v.toInt();
        co_return sum;
    }
    throw MethodChannelError::notImplemented(QStringLiteral("test"), method);
}

MethodChannel::Handler echo(QString tag)
{
    return [tag](const QString &method, const QVariant &args) { return echoHandler(tag, method, args); };
}

struct Failure
{
    MethodChannelError::Kind kind;
    std::string code;
    std::string message;
};

std::optional<Failure> failureOf(QCoro::Task<QVariant> call)
{
    try {
        test::runTask(std::move(call));
    } catch (const MethodChannelError &e) {
        return Failure{e.kind(), e.code().toStdString(), e.message().toStdString()};
    }
    return std::nullopt;
}

} // namespace

TEST(MethodChannel, ACallNobodyServesIsNotImplemented)
{
    const MethodChannel app(QStringLiteral("test/unserved"), End::App);
    const auto failure = failureOf(app.invokeMethod(QStringLiteral("anything"), 1));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, MethodChannelError::Kind::NotImplemented);
    EXPECT_EQ(failure->code, "not_implemented");
    EXPECT_EQ(failure->message, "test/unserved/anything");

    // Serving an end only answers calls from the other end: the app serving its own end does
    // not make its own calls land there.
    const Serving appSide(MethodChannel(QStringLiteral("test/unserved"), End::App), echo(QStringLiteral("app")));
    EXPECT_TRUE(MethodChannel::isServed(QStringLiteral("test/unserved"), End::App));
    EXPECT_FALSE(MethodChannel::isServed(QStringLiteral("test/unserved"), End::Host));
    EXPECT_EQ(failureOf(app.invokeMethod(QStringLiteral("echo")))->kind, MethodChannelError::Kind::NotImplemented);
}

TEST(MethodChannel, EachEndReachesTheOtherEndsHandler)
{
    const QString name = QStringLiteral("test/both");
    const Serving host(MethodChannel(name, End::Host), echo(QStringLiteral("host")));
    const Serving app(MethodChannel(name, End::App), echo(QStringLiteral("app")));

    const MethodChannel fromApp(name, End::App);
    const MethodChannel fromHost(name, End::Host);
    EXPECT_EQ(test::runTask(fromApp.invokeMethod(QStringLiteral("echo"), 7)), (QVariantList{QStringLiteral("host"), 7}));
    EXPECT_EQ(test::runTask(fromHost.invokeMethod(QStringLiteral("echo"), QStringLiteral("x"))),
              (QVariantList{QStringLiteral("app"), QStringLiteral("x")}));

    // A call kept and awaited later still has its own method name and arguments.
    auto kept = fromApp.invokeMethod(QStringLiteral("sum"), QVariantList{1, 2, 3});
    EXPECT_EQ(test::runTask(std::move(kept)), 6);

    // Another channel name is another channel.
    EXPECT_EQ(failureOf(MethodChannel(QStringLiteral("test/both2"), End::App).invokeMethod(QStringLiteral("echo")))->kind,
              MethodChannelError::Kind::NotImplemented);
}

TEST(MethodChannel, HandlerFailuresReachTheCaller)
{
    const QString name = QStringLiteral("test/failing");
    const Serving host(MethodChannel(name, End::Host), [](const QString &method, const QVariant &) -> QCoro::Task<QVariant> {
        if (method == QLatin1String("throwsStd"))
            throw std::runtime_error("disk on fire");
        if (method == QLatin1String("throwsChannelError"))
            throw MethodChannelError(MethodChannelError::Kind::PlatformError, QStringLiteral("busy"), QStringLiteral("try later"));
        if (method == QLatin1String("unknownToHost"))
            throw MethodChannelError::notImplemented(QStringLiteral("test/failing"), method);
        co_return QVariant();
    });
    // A handler that fails before it makes a task at all.
    const Serving app(MethodChannel(name, End::App), [](const QString &, const QVariant &) -> QCoro::Task<QVariant> {
        throw std::out_of_range("no task");
    });
    const MethodChannel fromApp(name, End::App);

    struct Case { const char *method; MethodChannelError::Kind kind; const char *code; const char *message; };
    const Case cases[] = {
        {"throwsStd", MethodChannelError::Kind::PlatformError, "platform_error", "disk on fire"},
        {"throwsChannelError", MethodChannelError::Kind::PlatformError, "busy", "try later"},
        {"unknownToHost", MethodChannelError::Kind::NotImplemented, "not_implemented", "test/failing/unknownToHost"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        const auto failure = failureOf(fromApp.invokeMethod(QString::fromLatin1(c.method)));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, c.kind);
        EXPECT_EQ(failure->code, c.code);
        EXPECT_EQ(failure->message, c.message);
    }
    EXPECT_FALSE(failureOf(fromApp.invokeMethod(QStringLiteral("fine"))));

    const auto early = failureOf(MethodChannel(name, End::Host).invokeMethod(QStringLiteral("x")));
    ASSERT_TRUE(early);
    EXPECT_EQ(early->kind, MethodChannelError::Kind::PlatformError);
    EXPECT_EQ(early->message, "no task");
}

TEST(MethodChannel, RemovingOrReplacingAHandler)
{
    const QString name = QStringLiteral("test/removable");
    MethodChannel host(name, End::Host);
    const MethodChannel fromApp(name, End::App);

    host.setMethodCallHandler(echo(QStringLiteral("first")));
    // A call under way keeps the handler it started with.
    auto underWay = fromApp.invokeMethod(QStringLiteral("echo"), 1);
    host.setMethodCallHandler(echo(QStringLiteral("second")));
    EXPECT_EQ(test::runTask(std::move(underWay)), (QVariantList{QStringLiteral("first"), 1}));
    EXPECT_EQ(test::runTask(fromApp.invokeMethod(QStringLiteral("echo"), 2)), (QVariantList{QStringLiteral("second"), 2}));

    host.setMethodCallHandler({});
    EXPECT_FALSE(MethodChannel::isServed(name, End::Host));
    EXPECT_EQ(failureOf(fromApp.invokeMethod(QStringLiteral("echo")))->kind, MethodChannelError::Kind::NotImplemented);
}
