/*
 * Exercises views, text measuring, gesture recognizers, controls, text fields and the pasteboard
 * by direct calls, with no screen and no real touches. Targets are reached by selector name
 * through a method table and log each call, so a test can compare what was sent and in which
 * order. Long presses are timed by advancing the main run loop's clock instead of waiting. The
 * notification center, the first responder and the general pasteboard are shared by the whole
 * process, so a test that registers something there has to take it out again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NSNotificationCenter.h"
#include "NSRunLoop.h"
#include "NSStringDrawing.h"
#include "UIActivityIndicatorView.h"
#include "UIControl.h"
#include "UILabel.h"
#include "UILongPressGestureRecognizer.h"
#include "UIPasteboard.h"
#include "UITapGestureRecognizer.h"
#include "UITextField.h"
#include "UIView.h"

namespace {
// Answers the selectors "handle:" and "other:" by counting them, with the sender's state.
class ActionTarget : public NSObject {
public:
    std::vector<std::string> calls;

protected:
    // The table is static because callers get a pointer to it. The lambdas may cast `self` without
    // a check, since only an ActionTarget hands out this table. A selector without an entry, such
    // as "missing:", is one this object does not answer.
    const MethodTable* methodTable() const override {
        static MethodTable table{nullptr,
                                 {{"handle:", [](NSObject* self, id sender) { return static_cast<ActionTarget*>(self)->note("handle", sender); }},
                                  {"other:", [](NSObject* self, id sender) { return static_cast<ActionTarget*>(self)->note("other", sender); }}}};
        return &table;
    }

private:
    id note(const std::string& name, const id& sender) {
        std::string state;
        // Only gesture recognizers have a state to add: one that ended logs "handle 3", while a
        // control logs a bare "other".
        if (auto r = std::dynamic_pointer_cast<UIGestureRecognizer>(sender)) state = " " + std::to_string(r->state());
        calls.push_back(name + state);
        return nullptr;
    }
};

class FieldDelegate : public NSObject, public UITextFieldDelegate {
public:
    int returns = 0;
    bool answer = false;
    // Gives up the focus itself, so a field loses it on return even though `answer` is false.
    bool textFieldShouldReturn(UITextField* field) override {
        ++returns;
        field->resignFirstResponder();
        return answer;
    }
};
}  // namespace

TEST(Views, FlexibleMarginsShareTheChangeAndKeepTheSize) {
    auto parent = UIView::make(CGRectMake(0, 0, 320, 480));
    auto centred = UIView::make(CGRectMake(10, 135, 300, 210));
    // The parent grows by 160 in width and shrinks by 160 in height. Each pair of margins is equal
    // and takes half: left 10 + 80 = 90, top 135 - 80 = 55, and the size stays 300 by 210.
    centred->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                 UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    // With flexible sizes and fixed margins the whole change goes into the view: 320 + 160 wide,
    // 480 - 160 high.
    auto filling = UIView::make(CGRectMake(0, 0, 320, 480));
    filling->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // No mask is set, so its frame must come through the parent's resize unchanged.
    auto fixed = UIView::make(CGRectMake(5, 5, 10, 10));
    parent->addSubview(centred);
    parent->addSubview(filling);
    parent->addSubview(fixed);
    // Resized only after the subviews are in place, since it is the change of the parent's frame
    // that moves them.
    parent->setFrame(CGRectMake(0, 0, 480, 320));
    EXPECT_EQ(centred->frame(), CGRectMake(90, 55, 300, 210));
    EXPECT_EQ(filling->frame(), CGRectMake(0, 0, 480, 320));
    EXPECT_EQ(fixed->frame(), CGRectMake(5, 5, 10, 10));
}

TEST(Views, TreeKeepsOneSuperviewAndNoCycles) {
    auto a = UIView::make(), b = UIView::make(), c = UIView::make();
    a->addSubview(b);
    b->addSubview(c);
    // By now c is inside b and b inside a, so a would become its own ancestor.
    c->addSubview(a);   // would make a cycle: refused
    EXPECT_EQ(a->superview(), nullptr);
    // No removal from b is needed first: adding a view elsewhere takes it out of its old parent.
    a->addSubview(c);   // moves c from b to a
    EXPECT_TRUE(b->subviews().empty());
    EXPECT_EQ(c->superview(), a);
    c->setTag(7);
    EXPECT_EQ(a->viewWithTag(7), c);
    c->removeFromSuperview();
    EXPECT_EQ(a->viewWithTag(7), nullptr);
    // A view counts as its own descendant.
    EXPECT_TRUE(c->isDescendantOfView(c.get()));
    EXPECT_FALSE(c->isDescendantOfView(a.get()));
}

TEST(Views, TextMeasuresByFontWidthAndLineBreakMode) {
    auto helvetica14 = UIFont::fontWithNameSize("Helvetica", 14);
    struct Case {
        const char* name;
        std::string text;
        // Only whole lines count against the height: 40 points hold two lines of 17, so six short
        // lines measure 34. Words that do not fit the width wrap, and a single word that is too
        // wide is broken.
        CGSize limit;
        // Character wrapping fills the line further than word wrapping: at a width of 20, "iiii"
        // with the space and one more i still fits, and the width comes to 20 instead of 13.
        NSLineBreakMode mode;
        // Widths are rounded up: 4 x 0.222 x 14 = 12.43 gives 13. Of ten m's at 11.66 each, four
        // fit into 50 points, so the lines hold 4, 4 and 2 and measure 47 by 51.
        CGSize expected;
    };
    // "iiii" is 4 x 0.222 em; one Helvetica 14 line is 17 points high.
    const Case cases[] = {
        {"empty", "", CGSizeMake(300, 80), NSLineBreakByWordWrapping, CGSizeMake(0, 0)},
        {"one line", "iiii", CGSizeMake(300, 80), NSLineBreakByWordWrapping, CGSizeMake(13, 17)},
        {"two words wrap", "iiii iiii", CGSizeMake(20, 80), NSLineBreakByWordWrapping, CGSizeMake(13, 34)},
        {"hard break", "iiii\niiii", CGSizeMake(300, 80), NSLineBreakByWordWrapping, CGSizeMake(13, 34)},
        {"cut at the height", "a\nb\nc\nd\ne\nf", CGSizeMake(300, 40), NSLineBreakByWordWrapping, CGSizeMake(8, 34)},
        {"long word breaks", "mmmmmmmmmm", CGSizeMake(50, 80), NSLineBreakByWordWrapping, CGSizeMake(47, 51)},
        {"truncating modes wrap too", "iiii iiii", CGSizeMake(20, 80), NSLineBreakByTruncatingTail, CGSizeMake(13, 34)},
        {"cut to one line", "iiii iiii", CGSizeMake(20, 17), NSLineBreakByTruncatingTail, CGSizeMake(13, 17)},
        {"characters", "iiii iiii", CGSizeMake(20, 80), NSLineBreakByCharWrapping, CGSizeMake(20, 34)},
        {"a height of MAXFLOAT holds every line", "iiii iiii iiii", CGSizeMake(20, 3.40282347e38), NSLineBreakByWordWrapping,
         CGSizeMake(13, 51)},
        {"the largest height too", "iiii iiii", CGSizeMake(20, 1.79769e308), NSLineBreakByWordWrapping, CGSizeMake(13, 34)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NSStringDrawing::sizeWithFont(c.text, helvetica14, c.limit, c.mode), c.expected);
    }
    // A larger font measures larger.
    auto big = NSStringDrawing::sizeWithFont("Loading", UIFont::systemFontOfSize(25), CGSizeMake(300, 210));
    auto small = NSStringDrawing::sizeWithFont("Loading", UIFont::systemFontOfSize(12), CGSizeMake(300, 210));
    EXPECT_GT(big.width, small.width);
    EXPECT_GT(big.height, small.height);
}

TEST(Views, LabelFitsItsLinesAndSpinnerShowsWhileAnimating) {
    auto label = UILabel::make();
    label->setFont(UIFont::systemFontOfSize(10));
    label->setText("one two three four five six");
    label->setNumberOfLines(1);
    // The height of 0 passed in does not limit the result. One line is 12 high here; with the
    // number of lines set to 0, meaning no limit, the text wraps at 40 points and gets higher.
    EXPECT_EQ(label->sizeThatFits(CGSizeMake(40, 0)).height, 12);
    label->setNumberOfLines(0);
    EXPECT_GT(label->sizeThatFits(CGSizeMake(40, 0)).height, 12);

    auto spinner = UIActivityIndicatorView::make(UIActivityIndicatorViewStyleWhiteLarge);
    EXPECT_EQ(spinner->frame().size, CGSizeMake(37, 37));
    EXPECT_FALSE(spinner->isShowing());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isShowing());
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isShowing());
    // The spinner is stopped at this point, so it shows only because hiding is switched off.
    spinner->setHidesWhenStopped(false);
    EXPECT_TRUE(spinner->isShowing());
}

TEST(Views, LongPressBeginsOnceAfterTheMinimumDuration) {
    struct Case {
        const char* name;
        // Seconds the finger stays down; the minimum is 1.0 and counts as long enough.
        double held;
        // State 1 is the press beginning and 3 its end. Holding for 5 seconds must not add another
        // begin.
        std::vector<std::string> calls;
        bool took;
    };
    const Case cases[] = {
        {"shorter than the minimum", 0.9, {}, false},
        {"exactly the minimum", 1.0, {"handle 1", "handle 3"}, true},
        {"held long", 5.0, {"handle 1", "handle 3"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Target, view and recognizer are new for each case, so no calls carry over from the case
        // before.
        auto target = std::make_shared<ActionTarget>();
        auto view = UIView::make(CGRectMake(0, 0, 100, 44));
        auto press = UILongPressGestureRecognizer::make(target, "handle:");
        press->setMinimumPressDuration(1.0);
        view->addGestureRecognizer(press);
        EXPECT_EQ(press->view(), view);
        press->touchDown();
        // The press begins while the clock moves, before the finger is lifted; touchUp then
        // reports whether the recognizer took the touch.
        NSRunLoop::main()->advanceClock(c.held);
        EXPECT_EQ(press->touchUp(), c.took);
        EXPECT_EQ(target->calls, c.calls);
        // After the touch the recognizer is ready for the next one, whether or not the press was
        // long enough.
        EXPECT_EQ(press->state(), UIGestureRecognizerStatePossible);
    }
}

TEST(Views, TapRecognizerAndControlsSendActionsByName) {
    auto target = std::make_shared<ActionTarget>();
    auto tap = UITapGestureRecognizer::make(target, "handle:");
    EXPECT_TRUE(tap->touchUp());
    tap->setEnabled(false);
    EXPECT_FALSE(tap->touchUp());
    // The disabled recognizer refused the second touch and sent nothing, so there is one entry for
    // two touches.
    EXPECT_EQ(target->calls, std::vector<std::string>{"handle 3"});

    auto control = std::make_shared<UIControl>();
    control->addTargetActionForControlEvents(target, "other:", UIControlEventValueChanged);
    control->addTargetActionForControlEvents(target, "missing:", UIControlEventValueChanged);   // not answered: skipped
    // Nothing is registered for this event, so it must add no call.
    control->sendActionsForControlEvents(UIControlEventTouchUpInside);
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"handle 3", "other"}));
    target.reset();   // targets are not retained
    // The target is gone; the send has to pass over it and return.
    control->sendActionsForControlEvents(UIControlEventValueChanged);
}

TEST(Views, TypingReplacesTheTextAndPostsTheChange) {
    auto field = UITextField::make(CGRectMake(0, 0, 200, 24));
    auto delegate = std::make_shared<FieldDelegate>();
    field->setDelegate(delegate);
    int changes = 0;
    auto observer = std::make_shared<NSObject>();
    // The block holds a reference to the local `changes`, so the observer must be removed before
    // the test returns.
    NSNotificationCenter::defaultCenter()->addObserver(observer, [&](const auto&) { ++changes; },
                                                       UITextFieldTextDidChangeNotification);
    // Setting the text in code posts nothing: the count is still 1 after this line and the typing
    // that follows.
    field->setText("old");
    // Typing replaces the whole text instead of adding to "old", and it makes the field the first
    // responder.
    EXPECT_EQ(field->typeText("new title"), "");
    EXPECT_EQ(field->text(), "new title");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(UITextField::firstResponder(), field);
    EXPECT_EQ(field->typeText("new title"), "");   // no change, no notification
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(field->pressReturn(), "");
    EXPECT_EQ(delegate->returns, 1);
    EXPECT_FALSE(field->isFirstResponder());
    field->setEnabled(false);
    // A disabled field answers with a non-empty string and keeps its text.
    EXPECT_NE(field->typeText("x"), "");
    EXPECT_EQ(field->text(), "new title");
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
}

TEST(Views, PasteboardKeepsTheLastString) {
    auto board = UIPasteboard::generalPasteboard();
    board->setString("/var/mobile/a.mp3");
    board->setString("/var/mobile/b b.mp3");
    EXPECT_EQ(board->string(), std::optional<std::string>("/var/mobile/b b.mp3"));
    EXPECT_EQ(UIPasteboard::generalPasteboard(), board);
}
