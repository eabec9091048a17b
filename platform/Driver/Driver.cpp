/*
 * Runs a script of text commands against the app's live screens. execute trims a line, splits off
 * the command word and hands both to perform, which finds its target through ScreenReport or the
 * UIKit classes and acts on it; the screen is then displayed again. An empty string means success
 * all the way up, and any other string is the reason that execute turns into an error line.
 * runScript sets the manual clock before it makes the driver and launches the app, and run then
 * reads lines until quit_ is set or the input ends.
 */
#include "Driver.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ClassRegistry.h"
#include "MPMoviePlayerController.h"
#include "Clock.h"
#include "NSLog.h"
#include "NSRunLoop.h"
#include "NSURL.h"
#include "PullToRefreshView.h"
#include "ScreenReport.h"
#include "UIActionSheet.h"
#include "UIAlertView.h"
#include "UIApplication.h"
#include "UILongPressGestureRecognizer.h"
#include "UINavigationController.h"
#include "UISlider.h"
#include "UISwitch.h"
#include "UITabBarController.h"
#include "UITableView.h"
#include "UITableViewController.h"
#include "UITapGestureRecognizer.h"
#include "UITextField.h"
#include "UIWindow.h"

namespace {
constexpr double kIdleTimeout = 60;   // real seconds that `idle` waits for the queues

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The whole word must be a number: "3" passes, while "3x" leaves end on the x and fails. Signs are
// accepted, so callers that need a range check it themselves.
bool readLong(std::istringstream& in, long& value) {
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    return end && *end == 0;
}

// Used for durations, so negative, infinite and NaN values fail too. value may be overwritten even
// when the answer is false.
bool readDouble(std::istringstream& in, double& value) {
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end && *end == 0 && std::isfinite(value) && value >= 0;
}

// This takes a word from the stream when there is one, so it belongs after the last argument has
// been read.
bool atEnd(std::istringstream& in) {
    std::string more;
    return !(in >> more);
}

// The views from a view up to its window, the view first.
std::vector<std::shared_ptr<UIView>> chainOf(const std::shared_ptr<UIView>& view) {
    std::vector<std::shared_ptr<UIView>> out;
    // Holding shared pointers keeps the views alive even if a recogniser's action takes one off
    // the screen.
    for (auto v = view; v; v = v->superview()) out.push_back(v);
    return out;
}

// Tap recognisers on the way from the touched view to the window take the tap; answers
// whether one of them keeps the touch from the view.
bool tapRecognizers(const std::shared_ptr<UIView>& view) {
    bool cancelled = false;
    for (auto& v : chainOf(view)) {
        // auto makes a copy here, so an action that changes the view's recognisers does not
        // disturb the loop. The loop does not stop at the first one that cancels; recognisers
        // further up still get their touchUp.
        auto recognizers = v->gestureRecognizers();
        for (auto& r : recognizers)
            if (r->isEnabled() && r->recognizesTap() && r->touchUp() && r->cancelsTouchesInView()) cancelled = true;
    }
    return cancelled;
}

// Searches from the view outwards, so the enabled recogniser nearest to the row wins.
std::shared_ptr<UILongPressGestureRecognizer> longPressRecognizer(const std::shared_ptr<UIView>& view) {
    for (auto& v : chainOf(view))
        for (auto& r : v->gestureRecognizers())
            if (auto lp = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(r); lp && lp->isEnabled()) return lp;
    return nullptr;
}

// Test error first: when it is set, table and path may be null or name a row that does not exist.
struct Row {
    std::shared_ptr<UITableView> table;
    std::shared_ptr<NSIndexPath> path;
    std::string error;
};

// Reads just the two numbers and leaves the rest of the stream to the caller, which reads further
// arguments or checks atEnd.
Row rowFrom(std::istringstream& in) {
    Row row;
    long s = 0, r = 0;
    if (!readLong(in, s) || !readLong(in, r)) {
        row.error = "needs a section and a row";
        return row;
    }
    row.table = ScreenReport::screenTable();
    if (!row.table) {
        row.error = "no table on screen";
        return row;
    }
    // The script gives the section first, but this call takes the row first: "tap 0 3" becomes row
    // 3 of section 0.
    row.path = NSIndexPath::indexPathForRowInSection(r, s);
    if (!row.table->hasRow(*row.path)) row.error = "no such row";
    return row;
}

// The scroll is not animated, and the display that follows lets the table lay out its cells before
// one is asked for. The cell can still be null, which callers that need it must check.
std::shared_ptr<UITableViewCell> bringIntoView(const Row& row) {
    row.table->scrollToRowAtIndexPathAtScrollPositionAnimated(row.path, UITableViewScrollPositionNone, false);
    ScreenReport::display();
    return row.table->cellForRowAtIndexPath(row.path);
}

std::string tapAt(const Row& row) {
    auto cell = bringIntoView(row);
    // A recogniser that cancels touches has used up the tap, so the row is not selected and the
    // command still counts as applied.
    if (cell && tapRecognizers(cell)) return "";
    return row.table->tapRow(row.path);
}
}  // namespace

bool Driver::launch(std::shared_ptr<NSDictionary> launchOptions) {
    if (!UIApplicationLaunch(delegateClassName_, std::move(launchOptions))) return false;
    // Work posted during start-up runs before the first display, so the first command meets a
    // settled screen. Running out of time here does not fail the launch.
    NSRunLoop::main()->runUntilIdle(kIdleTimeout);
    ScreenReport::display();
    return true;
}

std::string Driver::execute(const std::string& line, std::ostream& out) {
    std::string text = trim(line);
    if (text.empty() || text[0] == '#') return "";
    // "tap 0 3" splits into the command "tap" and the rest "0 3"; a lone word leaves the rest
    // empty.
    std::string command = text.substr(0, text.find_first_of(" \t"));
    std::string rest = command.size() < text.size() ? trim(text.substr(command.size())) : "";
    std::string why;
    try {
        why = perform(command, rest, out);
        // Display stays inside the try, so an exception thrown while the screen is laid out is
        // reported against the command that led to it and the script goes on.
        ScreenReport::display();
    } catch (const NSException& e) {
        why = "exception " + e.name() + ": " + e.reason();
    } catch (const std::exception& e) {
        why = std::string("exception: ") + e.what();
    }
    if (why.empty()) return "";
    std::string error = "error: " + text + ": " + why;
    out << error << std::endl;
    return error;
}

// Each command returns from its own block, so reaching the end means that no name matched.
std::string Driver::perform(const std::string& command, const std::string& rest, std::ostream& out) {
    std::istringstream in(rest);
    auto app = UIApplication::sharedApplication();
    if (command == "show") {
        out << ScreenReport::json() << std::endl;
        return "";
    }
    // An alert or a sheet takes every touch until it is answered.
    static const char* const touches[] = {"tab", "tap", "double-tap", "long-press", "accessory", "delete",
                                          "scroll", "bar", "back", "pull", "type", "set"};
    // Commands outside this list, such as show, wait, alert, sheet and player, still work while
    // something covers the screen; a new touch command must be added to it to be blocked.
    for (const char* touch : touches)
        if (command == touch) {
            if (UIAlertView::topmostAlert()) return "an alert is on screen";
            if (UIActionSheet::visibleSheet()) return "an action sheet is on screen";
            if (MPMoviePlayerController::fullscreenPlayer()) return "the built-in player is full screen";
        }
    if (command == "player") {
        std::string word;
        if (!(in >> word) || word != "done" || !atEnd(in)) return "needs done";
        auto movie = MPMoviePlayerController::fullscreenPlayer();
        if (!movie) return "no full-screen player";
        return movie->done();
    }
    if (command == "tab") {
        long n = 0;
        if (!readLong(in, n) || !atEnd(in)) return "needs a tab number";
        auto tab = ScreenReport::tabBarController();
        if (!tab) return "no tab bar on screen";
        return tab->tapTab(n);
    }
    if (command == "tap" || command == "double-tap") {
        Row row = rowFrom(in);
        if (!row.error.empty()) return row.error;
        if (!atEnd(in)) return "too many arguments";
        std::string why = tapAt(row);
        // The second tap comes only after a first that succeeded, and it reuses the same table and
        // path even if the first tap changed the screen.
        if (why.empty() && command == "double-tap") why = tapAt(row);
        return why;
    }
    if (command == "long-press") {
        Row row = rowFrom(in);
        if (!row.error.empty()) return row.error;
        double seconds = 1.5;   // a person holds a little longer than the platform's minimum
        std::string word;
        if (in >> word) {
            // The word has already left the main stream, so it is parsed through a stream of its
            // own; atEnd then checks the main one for extras.
            std::istringstream number(word);
            if (!readDouble(number, seconds) || !atEnd(in)) return "the press duration must be seconds";
        }
        auto cell = bringIntoView(row);
        if (!cell) return "the row is not on screen";
        auto recognizer = longPressRecognizer(cell);
        // With no recogniser to take the press, the time still passes and the row then gets an
        // ordinary tap.
        if (!recognizer) {
            NSRunLoop::main()->advanceClock(seconds);
            return row.table->tapRow(row.path);
        }
        // The clock has to advance between touch down and touch up, as that is the length of the
        // press. When touchUp answers false, the touch is handled as a tap instead.
        recognizer->touchDown();
        NSRunLoop::main()->advanceClock(seconds);
        if (!recognizer->touchUp()) return tapAt(row);
        return "";
    }
    if (command == "accessory" || command == "delete") {
        Row row = rowFrom(in);
        if (!row.error.empty()) return row.error;
        if (!atEnd(in)) return "too many arguments";
        bringIntoView(row);
        return command == "accessory" ? row.table->tapAccessory(row.path) : row.table->swipeToDelete(row.path);
    }
    if (command == "scroll") {
        Row row = rowFrom(in);
        if (!row.error.empty()) return row.error;
        if (!atEnd(in)) return "too many arguments";
        // The drag is the distance still to go: a row top at 440 with the offset at 100 drags by
        // 340, and a row above the offset gives a negative drag.
        double target = row.table->rectForRowAtIndexPath(row.path).minY();
        row.table->dragBy(target - row.table->contentOffset().y);
        return "";
    }
    if (command == "bar") {
        std::string side;
        in >> side;
        if ((side != "left" && side != "right") || !atEnd(in)) return "needs left or right";
        auto vc = ScreenReport::screenController();
        if (!vc || !vc->navigationController()) return "no navigation bar on screen";
        auto item = side == "left" ? vc->navigationItem()->leftBarButtonItem() : vc->navigationItem()->rightBarButtonItem();
        if (!item) return "no " + side + " button";
        return item->tap();
    }
    if (command == "back") {
        if (!atEnd(in)) return "too many arguments";
        auto vc = ScreenReport::screenController();
        auto nav = vc ? vc->navigationController() : nullptr;
        // The stack's first controller has nothing beneath it, so at least two are needed.
        if (!nav || nav->viewControllers().size() < 2) return "no back button";
        auto item = vc->navigationItem();
        // A left bar button takes the back button's place, so it counts as hidden too.
        if (item->hidesBackButton() || item->leftBarButtonItem()) return "the back button is hidden";
        nav->popViewControllerAnimated(true);
        return "";
    }
    if (command == "pull") {
        if (!atEnd(in)) return "too many arguments";
        auto table = ScreenReport::screenTable();
        if (!table) return "no table on screen";
        bool pulled = false;
        // The table goes to its top first, where a pull begins.
        table->setContentOffset(CGPointZero);
        // pull() stands before || so that it is called whatever pulled holds. Its answer decides
        // here, whereas an enabled refresh control below counts as pulled without one.
        if (auto ptr = table->pullToRefreshView(); ptr && ptr->isShowing()) pulled = ptr->pull() || pulled;
        for (auto& control : table->refreshControls())
            if (control->isEnabled()) {
                control->pull();
                pulled = true;
            }
        return pulled ? "" : "nothing to refresh";
    }
    if (command == "alert" || command == "sheet") {
        long b = 0;
        if (!readLong(in, b) || !atEnd(in)) return "needs a button index";
        if (command == "alert") {
            auto alert = UIAlertView::topmostAlert();
            if (!alert) return "no alert";
            if (b < 0 || b >= alert->numberOfButtons()) return "no such button";
            alert->dismissWithClickedButtonIndex(b, true);
        } else {
            auto sheet = UIActionSheet::visibleSheet();
            if (!sheet) return "no sheet";
            if (b < 0 || b >= sheet->numberOfButtons()) return "no such button";
            sheet->dismissWithClickedButtonIndex(b, true);
        }
        return "";
    }
    if (command == "type") {
        long n = 0;
        if (!readLong(in, n)) return "needs a field number";
        // The text is cut from rest rather than read from the stream, which would split it at
        // blanks: "2 one  two" keeps both inner spaces. With no blank after the number the text is
        // empty.
        std::string text = rest.substr(rest.find_first_of(" \t") == std::string::npos ? rest.size() : rest.find_first_of(" \t"));
        text = trim(text);
        // A backslash and an n at the end of the line stand for the return key. They are removed
        // after the trim, so a blank just before them is still typed.
        bool enter = text.size() >= 2 && text.compare(text.size() - 2, 2, "\\n") == 0;
        if (enter) text = text.substr(0, text.size() - 2);
        auto fields = ScreenReport::screenFields();
        if (n < 0 || n >= static_cast<long>(fields.size())) return "no such field";
        auto field = fields[static_cast<size_t>(n)];
        std::string why = field->typeText(text);
        // Return is pressed only if the field accepted the text.
        if (why.empty() && enter) why = field->pressReturn();
        return why;
    }
    if (command == "set") {
        Row row = rowFrom(in);
        if (!row.error.empty()) return row.error;
        std::string value;
        if (!(in >> value) || !atEnd(in)) return "needs a value";
        auto cell = bringIntoView(row);
        if (!cell) return "the row is not on screen";
        auto control = ScreenReport::rowControl(cell);
        if (auto slider = std::dynamic_pointer_cast<UISlider>(control)) {
            // Parsed here and not with readDouble, which refuses negative numbers that a slider
            // may need.
            char* end = nullptr;
            double number = std::strtod(value.c_str(), &end);
            if (!end || *end || !std::isfinite(number)) return "a slider needs a number";
            return slider->slideTo(number);
        }
        if (auto flip = std::dynamic_pointer_cast<UISwitch>(control)) {
            if (value != "on" && value != "off") return "a switch needs on or off";
            return flip->flipTo(value == "on");
        }
        return "the row has no control";
    }
    if (command == "orientation") {
        long orientation = 0;
        // Range and syntax share one message, so 0, 5 and "left" all get the same answer.
        if (!readLong(in, orientation) || !atEnd(in) || orientation < 1 || orientation > 4) return "needs an orientation from 1 to 4";
        app->setStatusBarOrientation(orientation);
        return "";
    }
    if (command == "screenshot") {
        if (!atEnd(in)) return "too many arguments";
        // The developer's tool of the app, called by its class's name as from a debugger.
        auto tool = NSClassFromString("ScreenshotMode");
        if (!tool || !tool->respondsToSelector("takeScreenShot")) return "the app has no screenshot tool";
        tool->performSelector("takeScreenShot");
        return "";
    }
    if (command == "wait") {
        double seconds = 0;
        if (!readDouble(in, seconds) || !atEnd(in)) return "needs seconds";
        NSRunLoop::main()->advanceClock(seconds, kIdleTimeout);
        return "";
    }
    if (command == "idle") {
        if (!atEnd(in)) return "too many arguments";
        // The text repeats kIdleTimeout, so the two must change together.
        if (!NSRunLoop::main()->runUntilIdle(kIdleTimeout)) return "still busy after 60 s";
        return "";
    }
    if (command == "open-url") {
        std::string text;
        in >> text;
        if (text.empty() || !atEnd(in)) return "needs one URL";
        auto url = NSURL::URLWithString(text);
        if (!url) return "not a URL";
        auto delegate = app->delegate();
        if (!delegate) return "the app has not started";
        delegate->applicationOpenURLOptions(app.get(), url, NSDictionary::make());
        return "";
    }
    if (command == "resign") {
        if (!atEnd(in)) return "too many arguments";
        auto delegate = app->delegate();
        if (!delegate) return "the app has not started";
        // The delegate hears that the app resigns active before it hears of the background, the
        // order the platform uses.
        delegate->applicationWillResignActive(app.get());
        delegate->applicationDidEnterBackground(app.get());
        return "";
    }
    if (command == "quit") {
        if (!atEnd(in)) return "too many arguments";
        // quit works even without a delegate, so a script can end after a failed launch.
        if (auto delegate = app->delegate()) delegate->applicationWillTerminate(app.get());
        quit_ = true;
        return "";
    }
    return "unknown command";
}

// quit_ is tested before getline, so the line after quit is not consumed. Failed commands do not
// change the status; they show only in the output.
int Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!quit_ && std::getline(in, line)) execute(line, out);
    return 0;
}

int Driver::runScript(const std::string& file, const std::string& delegateClassName) {
    if (!Clock::isManual()) Clock::useManualClock();
    Driver driver(delegateClassName);
    std::ifstream script;
    // The script is opened before the launch, so an unreadable path ends with 1 without starting
    // the app.
    if (file != "-") {
        script.open(file);
        if (!script) {
            std::cout << "error: --drive " << file << ": cannot read the script" << std::endl;
            return 1;
        }
    }
    // Without the app the commands still run (and each says why it cannot apply).
    bool launched = driver.launch();
    if (!launched) std::cout << "error: launch: no application delegate class " << delegateClassName << std::endl;
    int status = driver.run(file == "-" ? std::cin : script, std::cout);
    // A failed launch gives 1 even though the commands ran.
    return launched ? status : 1;
}
