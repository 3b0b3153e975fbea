// The channel avatar headless against two loopback stand-ins: the maker's logo directory (its
// canonical logos) and an image host (the pictures), with the logo batches and the artwork's
// retry waits on one FakeClock.

#include "widgets/channel_avatar_logo.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "state/channel_logo_state.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/logo_directory_host.h"
#include "support/run_task.h"
#include "support/warning_log.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::DirectoryLogo;
using test::ImageFormat;
using test::ImageHost;
using test::StandInReply;
using test::spin;
using test::waitUntil;

// The clock and the network move separately here. Advancing the fake clock only makes a batch or a
// retry due, while requests and replies travel over real loopback sockets, so a test must also run
// the event loop through waitUntil or spin before it checks a result.
class ChannelAvatarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        prepareEngine(m_engine);
        m_warnings.emplace();
        setMakerServiceBase(m_directory.base());
        // The store sits in this test's own temporary directory, so no logo learnt by another test
        // is found. The logo state is shared by the whole process, which is why TearDown has to
        // set it up again.
        resetChannelLogoStateForTests(m_clock, m_dir.filePath(QStringLiteral("channel_logos.json")));
        // The two pictures differ in path and in shape, 2:1 against square, so a test can tell
        // which one an avatar took.
        m_canonical = m_images.serveImage("/canonical/news.png", ImageFormat::Png, {300, 150}, 1);
        m_own = m_images.serveImage("/own/news.png", ImageFormat::Png, {200, 200}, 2);
        // The directory knows "sky news" (wanting a light plate) and nothing else.
        m_directory.setRule([this](const QString &sid) -> std::optional<DirectoryLogo> {
            // The match is exact and in lower case: an avatar named "Sky News" gets this logo only
            // if its name was normalised before the directory was asked.
            if (sid == QLatin1String("sky news"))
                return DirectoryLogo{m_canonical.toString(), true};
            return std::nullopt;
        });
    }
    // A logo that fails is the avatar's business: the engine has nothing to warn about.
    void TearDown() override
    {
        // Compared with an empty list rather than by count, so a failure prints the warnings
        // themselves. It has to come before the reset, which ends the log.
        EXPECT_EQ(m_warnings->warnings(), QStringList());
        m_warnings.reset();
        // The logo state outlives the fixture but m_clock does not, so the state is moved to the
        // system clock before the members are destroyed.
        resetChannelLogoStateForTests(systemClock(), QString());
        setMakerServiceBase(QUrl());
    }

    // The properties are in place before the QML object completes, so the avatar never starts out
    // with a default name or address. The caller owns the item, and as a local of the test body it
    // is gone before TearDown runs.
    std::unique_ptr<QQuickItem> make(const QVariantMap &properties)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport ZelvoView\nChannelAvatar { width: 80; height: 80 }\n",
                          QUrl(QStringLiteral("qrc:/channel_avatar_test.qml")));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        return item;
    }

    // Reads the colour from the live theme through a throwaway QML object, so the expectations
    // follow the theme. An invalid colour comes back if that object cannot be created.
    QColor bgSecondary()
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport ZelvoView\nQtObject { property color c: ZelvoTheme.bgSecondary }\n",
                          QUrl(QStringLiteral("qrc:/channel_avatar_theme.qml")));
        std::unique_ptr<QObject> probe(component.create());
        return probe ? probe->property("c").value<QColor>() : QColor();
    }
    static QQuickItem *part(QQuickItem *avatar, const char *name) { return avatar->findChild<QQuickItem *>(name); }
    static ChannelAvatarLogo *logoOf(QQuickItem *avatar) { return avatar->findChild<ChannelAvatarLogo *>(); }
    // Both halves matter: if the initials and the logo showed together, neither this helper nor
    // logoShown would hold.
    static bool initialsShown(QQuickItem *avatar)
    {
        return part(avatar, "initialsTile")->isVisible() && !part(avatar, "logoBackdrop")->isVisible();
    }
    static bool logoShown(QQuickItem *avatar)
    {
        return part(avatar, "logoBackdrop")->isVisible() && !part(avatar, "initialsTile")->isVisible();
    }
    static QString shownPath(QQuickItem *avatar) { return QUrl(logoOf(avatar)->shownUrl()).path(); }
    // Lets the logo state's batch go out and its answer come back.
    void answerLogoBatches()
    {
        // Counted before the clock moves, so the wait below is for a new call and not one already
        // answered.
        const int calls = m_directory.callCount();
        m_clock.advanceMs(ChannelLogoState::kBatchDelay.count());
        ASSERT_TRUE(waitUntil([&] { return m_directory.callCount() > calls; }));
        spin(50);
    }

    QTemporaryDir m_dir;
    std::optional<test::WarningLog> m_warnings;
    QQmlEngine m_engine;
    FakeClock m_clock;
    // Declared after m_clock because it holds the clock's address: members are destroyed in
    // reverse order, so the scope goes first.
    test::ArtworkScope m_scope{&m_clock};
    ImageHost m_images;
    test::LogoDirectoryHost m_directory;
    QUrl m_canonical;
    QUrl m_own;
};

TEST_F(ChannelAvatarTest, AsksForAnUnknownNameShowsItsOwnLogoMeanwhileAndSwitchesWhenTheCanonicalArrives)
{
    auto avatar = make({{"channelName", "Sky News"}, {"logoUrl", m_own.toString()}, {"showLogo", true}});
    EXPECT_EQ(shownPath(avatar.get()), QStringLiteral("/own/news.png"));
    ASSERT_TRUE(waitUntil([&] { return logoShown(avatar.get()); }));
    EXPECT_FALSE(logoOf(avatar.get())->lightPlate());
    EXPECT_EQ(part(avatar.get(), "logoBackdrop")->property("color").value<QColor>(), bgSecondary());
    // Taken before the batch is let out, so the rise checked below can only come from the
    // directory's answer.
    const int revision = channelLogoRevision();

    answerLogoBatches();
    ASSERT_EQ(m_directory.calls().size(), 1);
    EXPECT_EQ(m_directory.calls().first().sids(), QStringList{"sky news"});
    EXPECT_GT(channelLogoRevision(), revision);
    EXPECT_EQ(shownPath(avatar.get()), QStringLiteral("/canonical/news.png")) << "redrawn with the canonical logo";
    // The backdrop was already visible for the channel's own logo, so the picture's status is
    // awaited as well; 1 is Image.Ready in Qt Quick.
    ASSERT_TRUE(waitUntil([&] { return logoShown(avatar.get()) && part(avatar.get(), "logoPicture")->property("status").toInt() == 1; }));
    EXPECT_TRUE(logoOf(avatar.get())->lightPlate());
    EXPECT_EQ(part(avatar.get(), "logoBackdrop")->property("color").value<QColor>(), QColor(0xF4, 0xF6, 0xFA, 0xF2));
    // The canonical picture is served at 300 x 150; at 160 wide its 2:1 shape gives a height of
    // 80.
    EXPECT_EQ(part(avatar.get(), "logoPicture")->property("sourceSize").toSize(), QSize(160, 80)) << "decoded 160 wide";

    // A later avatar of the channel knows at once and asks nobody.
    auto later = make({{"channelName", " SKY NEWS "}, {"showLogo", true}});
    // Spaces and capitals make no difference: " SKY NEWS " finds the entry learnt for "Sky News".
    EXPECT_EQ(shownPath(later.get()), QStringLiteral("/canonical/news.png"));
    m_clock.advanceMs(1000);
    spin(50);
    EXPECT_EQ(m_directory.callCount(), 1);
}

TEST_F(ChannelAvatarTest, AChannelTheDirectoryDoesNotKnowKeepsItsOwnLogoOnTheThemeBackdrop)
{
    auto avatar = make({{"channelName", "Local TV"}, {"logoUrl", m_own.toString()}, {"showLogo", true}});
    answerLogoBatches();
    EXPECT_EQ(shownPath(avatar.get()), QStringLiteral("/own/news.png"));
    ASSERT_TRUE(waitUntil([&] { return logoShown(avatar.get()); }));
    EXPECT_FALSE(logoOf(avatar.get())->lightPlate());
    EXPECT_EQ(part(avatar.get(), "logoBackdrop")->property("color").value<QColor>(), bgSecondary());

    // Without any logo address: the initials, whatever the directory says.
    auto bare = make({{"channelName", "Local TV"}, {"showLogo", true}});
    EXPECT_TRUE(logoOf(bare.get())->shownUrl().isEmpty());
    EXPECT_TRUE(initialsShown(bare.get()));
    EXPECT_EQ(part(bare.get(), "initials")->property("text").toString(), QStringLiteral("LT"));
}

TEST_F(ChannelAvatarTest, WithoutShowLogoNothingIsAskedOrLoaded)
{
    auto avatar = make({{"channelName", "Sky News"}, {"logoUrl", m_own.toString()}, {"showLogo", false}});
    // The clock and the event loop both run on, so a request made by mistake would have been
    // counted by the checks below.
    m_clock.advanceMs(1000);
    spin(200);
    EXPECT_EQ(m_directory.callCount(), 0);
    EXPECT_EQ(m_images.server().requestCount(), 0);
    EXPECT_TRUE(initialsShown(avatar.get()));
    EXPECT_EQ(part(avatar.get(), "initials")->property("text").toString(), QStringLiteral("SN"));
}

TEST_F(ChannelAvatarTest, TheInitialsStandInWhileTheLogoLoadsAndWhenItFails)
{
    // The reply's head is held back for 400 ms of real time, so the check after spin(150) falls
    // while the logo is still loading.
    const QUrl slow = m_images.serve(QStringLiteral("/own/slow.png"), [] {
        StandInReply reply = ImageHost::imageReply(test::generatedImageBytes(ImageFormat::Png, {120, 120}), ImageFormat::Png);
        reply.headDelayMs = 400;
        return reply;
    }());
    auto loading = make({{"channelName", "Film 4 HD"}, {"logoUrl", slow.toString()}, {"showLogo", true}});
    spin(150);
    EXPECT_TRUE(initialsShown(loading.get())) << "while the logo loads";
    // "Film" and "4" give the two characters; "HD" adds none.
    EXPECT_EQ(part(loading.get(), "initials")->property("text").toString(), QStringLiteral("F4"));
    ASSERT_TRUE(waitUntil([&] { return logoShown(loading.get()); }));

    const QUrl gone = m_images.serveStatus(QStringLiteral("/own/gone.png"), 404);
    auto failing = make({{"channelName", "Film 4 HD"}, {"logoUrl", gone.toString()}, {"showLogo", true}});
    EXPECT_TRUE(initialsShown(failing.get()));
    // Each poll moves the clock by 500 ms, so retry waits pass quickly until the artwork gives up.
    // The 20 seconds are a real-time limit for the whole wait.
    ASSERT_TRUE(waitUntil([&] {
        m_clock.advanceMs(500);
        return logoOf(failing.get())->artwork()->stage() == ArtworkController::Stage::GaveUp;
    }, std::chrono::seconds(20)));
    spin(50);
    EXPECT_TRUE(initialsShown(failing.get())) << "when it fails";
}

} // namespace
} // namespace zv
