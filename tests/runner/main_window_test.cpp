/*
 * Drives a real MainWindow through closing, fullscreen changes and the saving of its frame. The
 * fixture chains a temporary folder, settings, frame store and window, so what the window saves
 * can be read back through the same store. Fullscreen and saving finish on later turns of the
 * event loop, so those tests wait for a condition before they check results.
 */
#include "runner/main_window.h"

#include "runner/fullscreen_queue.h"
#include "support/run_task.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::host;

namespace {

// Members are built from top to bottom, each using the one above it, and destroyed in reverse. The
// window therefore goes first and the folder last, after the settings file inside it is done with.
class MainWindowTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("host.ini")), QSettings::IniFormat};
    MainWindowFrame frame{settings};
    MainWindow window{frame};
};

TEST_F(MainWindowTest, ClosingTheWindowIsARequestToQuit)
{
    // Gives the window its platform handle without showing it. The last check needs that handle to
    // prove that the refused close left the window alive.
    window.create();
    QSignalSpy requested(&window, &MainWindow::closeRequested);
    EXPECT_FALSE(window.close()) << "the window closed instead of asking";
    EXPECT_EQ(requested.count(), 1);
    EXPECT_NE(window.handle(), nullptr);
}

TEST_F(MainWindowTest, FullscreenRequestsAreAnsweredOnceTheWindowReportsItsState)
{
    window.create();
    FullscreenQueue queue(window);
    QObject::connect(&window, &MainWindow::stateChanged, &window, [&queue] { queue.windowStateChanged(); });
    std::vector<QString> details;
    const auto record = [&details](const QVariantMap &state) { details.push_back(state.value(QStringLiteral("detail")).toString()); };

    // Both requests are made before the loop turns, so the second must wait for the first
    // transition.
    queue.request(true, record);
    queue.request(false, record);
    EXPECT_TRUE(details.empty()) << "answered before the window reported";
    ASSERT_TRUE(test::waitUntil([&] { return details.size() == 2; }));
    EXPECT_EQ(details, (std::vector<QString>{QStringLiteral("enter: entered fullscreen"), QStringLiteral("exit: left fullscreen")}));
    EXPECT_FALSE(window.isFullscreen());
}

TEST_F(MainWindowTest, FrameIsSavedOnceTheWindowRests)
{
    window.show();
    window.setGeometry(QRect(40, 30, 700, 500));
    ASSERT_TRUE(test::waitUntil([&] { return frame.load().has_value(); }, std::chrono::seconds(3)));
    const auto saved = frame.load();
    EXPECT_EQ(saved->frame, window.frameGeometry());
    // The saved frame includes the decorations. Taking the saved margins off must give back
    // exactly the geometry that was set.
    EXPECT_EQ(saved->frame.marginsRemoved(saved->margins), QRect(40, 30, 700, 500));

    // A fullscreen frame is not the user's choice.
    window.showFullScreen();
    // Nothing signals that a save did not happen, so the loop runs long enough for a delayed one
    // to show up.
    test::spin(700);
    EXPECT_EQ(frame.load()->frame, saved->frame);
}

} // namespace
