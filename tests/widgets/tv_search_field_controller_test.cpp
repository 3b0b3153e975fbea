/*
 * Drives a TvSearchFieldController through whole editing sessions and records its signals, with no
 * real field or keyboard. A session opens with startEditing and closes through finishEditing, an
 * arrow, a lasting loss of focus, or the system keyboard's inset going back to zero. The hand-off
 * and the focus delay need the event loop, so those tests wait or spin before they check.
 */
#include "widgets/tv_search_field_controller.h"

#include "support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv {
namespace {

using Ctl = TvSearchFieldController;

TEST(TvSearchFieldController, EndingSubmitsTheTrimmedQueryOnlyWhenNotBlank)
{
    struct Case { const char *name; QString text; QStringList submitted; };
    const Case cases[] = {
        {"empty", "", {}},
        {"blank", "   ", {}},
        {"word with spaces", "  news  ", {"news"}},
    };
    for (const Case &c : cases) {
        Ctl ctl;
        QSignalSpy submitted(&ctl, &Ctl::submitted);
        QSignalSpy ended(&ctl, &Ctl::editingEnded);
        EXPECT_TRUE(ctl.startEditing());
        EXPECT_FALSE(ctl.startEditing()) << "already editing";
        ctl.setText(c.text);
        ctl.finishEditing();
        ctl.finishEditing(); // a second end does nothing
        QStringList got;
        for (const auto &args : submitted)
            got << args.at(0).toString();
        EXPECT_EQ(got, c.submitted) << c.name;
        // Blank text still ends the edit once; it only leaves out the submit.
        EXPECT_EQ(ended.size(), 1) << c.name;
        EXPECT_FALSE(ctl.editing());
    }
}

TEST(TvSearchFieldController, ArrowEndsEditingThenHandsTheMoveOnLater)
{
    Ctl ctl;
    QStringList order;
    QObject::connect(&ctl, &Ctl::submitted, [&](const QString &q) { order << "submit " + q; });
    QObject::connect(&ctl, &Ctl::editingEnded, [&] { order << "ended"; });
    QObject::connect(&ctl, &Ctl::handOff, [&](bool down) { order << (down ? "down" : "up"); });

    EXPECT_FALSE(ctl.endByArrow(true)) << "not editing: the key passes on";
    ctl.startEditing();
    ctl.setText(" films ");
    EXPECT_TRUE(ctl.endByArrow(true));
    EXPECT_FALSE(ctl.editing());
    // Comparing the whole list also proves the order: the trimmed query goes out before the end is
    // announced.
    EXPECT_EQ(order, (QStringList{"submit films", "ended"})); // the hand-off waits
    test::waitUntil([&] { return order.size() == 3; });
    EXPECT_EQ(order.last(), "down");

    ctl.startEditing();
    ctl.setText("  ");
    EXPECT_TRUE(ctl.endByArrow(false));
    // Blank text submits nothing, so this round adds only "ended" and "up": 3 + 2 = 5 entries.
    test::waitUntil([&] { return order.size() == 5; });
    EXPECT_EQ(order.last(), "up");
}

TEST(TvSearchFieldController, HandOffDiesWithTheField)
{
    bool handed = false;
    {
        // Held by pointer so that the inner block destroys it while its hand-off is still queued.
        auto ctl = std::make_unique<Ctl>();
        QObject::connect(ctl.get(), &Ctl::handOff, [&](bool) { handed = true; });
        ctl->startEditing();
        ctl->endByArrow(true);
    }
    test::spin(20);
    EXPECT_FALSE(handed);
}

TEST(TvSearchFieldController, FocusLossEndsEditingAfterTheDelay)
{
    Ctl ctl;
    QSignalSpy ended(&ctl, &Ctl::editingEnded);
    ctl.startEditing();
    ctl.fieldFocusChanged(true);
    ctl.fieldFocusChanged(false);
    test::spin(Ctl::kFocusLossMs / 2);
    EXPECT_TRUE(ctl.editing());
    EXPECT_TRUE(test::waitUntil([&] { return !ctl.editing(); }));
    EXPECT_EQ(ended.size(), 1);
}

TEST(TvSearchFieldController, FocusThatComesBackOrASystemKeyboardKeepsEditing)
{
    Ctl back;
    back.startEditing();
    back.fieldFocusChanged(false);
    back.fieldFocusChanged(true);
    // Outlasts the full delay, so an end that the returning focus had not cancelled would show
    // here.
    test::spin(Ctl::kFocusLossMs + 100);
    EXPECT_TRUE(back.editing());

    Ctl covered;
    covered.startEditing();
    covered.setBottomInset(300);
    EXPECT_TRUE(covered.keyboardInsetSeen());
    covered.fieldFocusChanged(false);
    test::spin(Ctl::kFocusLossMs + 100);
    EXPECT_TRUE(covered.editing());
    // The system keyboard closing ends the edit.
    covered.setBottomInset(0);
    // Checked without a wait: the edit ends inside setBottomInset itself.
    EXPECT_FALSE(covered.editing());
    EXPECT_FALSE(covered.keyboardInsetSeen());
}

} // namespace
} // namespace zv
