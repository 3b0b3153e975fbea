/*
 * Drives the state behind the selection bar without a view: a count and a busy flag go in, and
 * label, tones, enabled actions and signals come out. Key routing between the pills is a static
 * function of the focused index and the key, so it is checked from a table without a bar. The
 * label of the first action comes from a key that the owner can replace.
 */
#include "features/catalog/poster_select_bar.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using Tone = PosterSelectBarState::Tone;
using BarAction = PosterSelectBarState::Action;

TEST(PosterSelectBar, LabelTonesAndWhichActionsAnswerFollowTheCountAndBusy)
{
    struct Case
    {
        int count;
        bool busy;
        QString label;
        Tone removeTone;
        Tone addTone;
        bool selectionActionsOn;
        bool doneOn;
    };
    // Busy takes over the label and blocks all four actions, Done included, but the tones go on
    // following the count: 3 while busy is still Danger and Normal.
    const Case cases[] = {
        {0, false, QStringLiteral("0 selected"), Tone::Idle, Tone::Idle, false, true},
        {3, false, QStringLiteral("3 selected"), Tone::Danger, Tone::Normal, true, true},
        {3, true, QStringLiteral("Please wait…"), Tone::Danger, Tone::Normal, false, false},
        {0, true, QStringLiteral("Please wait…"), Tone::Idle, Tone::Idle, false, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << test.count << (test.busy ? " busy" : ""));
        PosterSelectBarState bar;
        bar.setCount(test.count);
        bar.setBusy(test.busy);
        EXPECT_EQ(bar.label(), test.label);
        EXPECT_EQ(bar.tone(BarAction::Remove), test.removeTone);
        EXPECT_EQ(bar.tone(BarAction::AddFavourites), test.addTone);
        EXPECT_EQ(bar.tone(BarAction::AddMyList), test.addTone);
        EXPECT_EQ(bar.tone(BarAction::Done), Tone::Normal);

        // One spy for each signal, so an action that reports success but emits the wrong signal
        // shows up in the counts.
        QSignalSpy removed(&bar, &PosterSelectBarState::removeRequested);
        QSignalSpy favourited(&bar, &PosterSelectBarState::addFavouritesRequested);
        QSignalSpy listed(&bar, &PosterSelectBarState::addMyListRequested);
        QSignalSpy done(&bar, &PosterSelectBarState::doneRequested);
        // Actions 0 to 2 work on the selection and 3 is Done. activate() returns whether the
        // action was accepted, and a refused one must emit nothing: with 0 selected and not busy,
        // only doneRequested fires.
        for (int i = 0; i < PosterSelectBarState::kActionCount; ++i)
            EXPECT_EQ(bar.activate(i), i == 3 ? test.doneOn : test.selectionActionsOn) << "action " << i;
        const int expected = test.selectionActionsOn ? 1 : 0;
        EXPECT_EQ(removed.count(), expected);
        EXPECT_EQ(favourited.count(), expected);
        EXPECT_EQ(listed.count(), expected);
        EXPECT_EQ(done.count(), test.doneOn ? 1 : 0);

        const QVariantList actions = bar.actions();
        // Stops the test here on a wrong size, because index 3 below would be past the end of a
        // shorter list.
        ASSERT_EQ(actions.size(), 4);
        EXPECT_EQ(actions[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Remove"));
        EXPECT_EQ(actions[3].toMap().value(QStringLiteral("enabled")).toBool(), test.doneOn);
    }
}

TEST(PosterSelectBar, LeftAndRightStayInsideTheBarAndOtherKeysGoOn)
{
    struct Case
    {
        int focused;
        int key;
        int target;
    };
    // Movement stops at both ends and does not wrap round. A result of -1 means the bar has no
    // target for the key.
    const Case cases[] = {
        {3, Qt::Key_Right, 3}, // Right on Done stays on Done
        {0, Qt::Key_Left, 0},  // Left on Remove stays on Remove
        {1, Qt::Key_Right, 2},
        {2, Qt::Key_Left, 1},
        {1, Qt::Key_Down, -1},
        {-1, Qt::Key_Right, -1}, // none of the pills has the focus
    };
    for (const Case &test : cases)
        EXPECT_EQ(PosterSelectBarState::keyTarget(test.focused, test.key), test.target) << test.focused << " " << test.key;
}

TEST(PosterSelectBar, TheRemoveLabelIsTheOwnersKey)
{
    PosterSelectBarState bar;
    // Takes the key of a text, not the text itself: "done" is shown as "Done". Without this call
    // the label is "Remove", as the first test expects.
    bar.setRemoveLabelKey(QStringLiteral("done"));
    EXPECT_EQ(bar.actions()[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Done"));
}

} // namespace
} // namespace zv::test
