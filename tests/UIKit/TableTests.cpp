/*
 * Checks UITableView against a scripted data source and delegate that answers from plain lists and
 * writes down what it is asked and told. A test fills the lists, builds a table on them, drives it
 * in code by scrolling, selecting, tapping or editing, and compares the table's answers with the
 * record and the cell counters. The table works from the row counts it was last given, so after
 * the lists change it takes a reload or a matching update before the two agree again. Layout
 * passes are run by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "BadgedTableViewCell.h"
#include "UIRefreshControl.h"
#include "UITableView.h"

namespace {
// A table's data source and delegate over a list of sections of row names; it records what
// the table asks and tells it.
class Rows : public NSObject, public UITableViewDataSource, public UITableViewDelegate {
public:
    // Tests change this directly and the table is not told, which is how they bring the two out of
    // step on purpose.
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> titles;
    std::optional<std::vector<std::string>> index;
    std::vector<std::string> told;
    // `cellsAsked` goes up on every request, `cellsMade` only when the table had no cell to hand
    // back, so the difference is the number of reused cells.
    int cellsMade = 0, cellsAsked = 0;
    // One answer for every row; a test may change it while the table is in use.
    UITableViewCellEditingStyle style = UITableViewCellEditingStyleDelete;

    long numberOfSectionsInTableView(UITableView*) override { return static_cast<long>(sections.size()); }
    long tableViewNumberOfRowsInSection(UITableView*, long s) override { return static_cast<long>(sections[static_cast<size_t>(s)].size()); }
    std::string tableViewTitleForHeaderInSection(UITableView*, long s) override {
        // `titles` may be shorter than `sections`: the sections past its end get an empty title.
        return static_cast<size_t>(s) < titles.size() ? titles[static_cast<size_t>(s)] : "";
    }
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView*) override { return index; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table, const std::shared_ptr<NSIndexPath>& p) override {
        ++cellsAsked;
        // The cast of a null result is null too, so an empty reuse queue leads to a new cell
        // below.
        auto cell = std::dynamic_pointer_cast<BadgedTableViewCell>(table->dequeueReusableCellWithIdentifier("Cell"));
        if (!cell) {
            cell = BadgedTableViewCell::make(UITableViewCellStyleSubtitle, "Cell");
            ++cellsMade;
        }
        // Text and accessory are set on every call, because a reused cell still carries those of
        // the row it showed before. Row 1 gets the detail button, rows 0 and 2 get none.
        cell->textLabel()->setText(sections[static_cast<size_t>(p->section())][static_cast<size_t>(p->row())]);
        cell->setAccessoryType(p->row() % 2 ? UITableViewCellAccessoryDetailDisclosureButton : UITableViewCellAccessoryNone);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& p) override { note("select", p); }
    void tableViewDidDeselectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& p) override { note("deselect", p); }
    void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& p) override {
        note("accessory", p);
    }
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) override {
        return style;
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView*, UITableViewCellEditingStyle s,
                                                      const std::shared_ptr<NSIndexPath>& p) override {
        // The style goes in as its number, so a committed delete on row 2 reads "commit 1 0.2".
        // The row itself stays in `sections`.
        note("commit " + std::to_string(s), p);
    }

private:
    // Writes section before row: "select 0.2" is section 0, row 2.
    void note(const std::string& what, const std::shared_ptr<NSIndexPath>& p) {
        told.push_back(what + " " + std::to_string(p->section()) + "." + std::to_string(p->row()));
    }
};

std::vector<std::string> names(int n, const std::string& prefix = "row") {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

std::shared_ptr<UITableView> tableFor(const std::shared_ptr<Rows>& rows, double height = 440) {
    auto table = UITableView::make(CGRectMake(0, 0, 320, height), UITableViewStylePlain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    return table;
}

// Takes the section first, the reverse of the factory it calls, so that at(1, 0) reads like the
// "1.0" that selection() gives.
std::shared_ptr<NSIndexPath> at(long s, long r) { return NSIndexPath::indexPathForRowInSection(r, s); }

// Keeps the order the table reports, so comparisons with the result check the order as well.
std::vector<std::string> selection(const std::shared_ptr<UITableView>& table) {
    std::vector<std::string> out;
    for (auto& p : table->indexPathsForSelectedRows()) out.push_back(std::to_string(p->section()) + "." + std::to_string(p->row()));
    return out;
}
}  // namespace

TEST(Table, MakesCellsForTheVisibleRowsOnlyAndReusesThem) {
    auto rows = std::make_shared<Rows>();
    rows->sections = {names(100)};
    auto table = tableFor(rows);   // 440 points: rows 0 to 9
    table->layoutIfNeeded();
    EXPECT_EQ(rows->cellsAsked, 10);
    EXPECT_EQ(table->visibleCells().size(), 10u);
    // Row 50 is far below the visible part, and asking for its cell gives null instead of making
    // one.
    EXPECT_EQ(table->cellForRowAtIndexPath(at(0, 50)), nullptr);
    ASSERT_NE(table->cellForRowAtIndexPath(at(0, 9)), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath(at(0, 9))->textLabel()->text(), "row9");

    // With 44 points to a row, row 50 goes to offset 2200 and rows 50 to 59 fill the view. That is
    // why row 0 has no cell afterwards and row 55 still has one after the reload.
    table->scrollToRowAtIndexPathAtScrollPositionAnimated(at(0, 50), UITableViewScrollPositionTop, false);
    table->layoutIfNeeded();
    ASSERT_NE(table->cellForRowAtIndexPath(at(0, 50)), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath(at(0, 50))->textLabel()->text(), "row50");
    EXPECT_EQ(table->cellForRowAtIndexPath(at(0, 0)), nullptr);
    EXPECT_EQ(rows->cellsMade, 10);   // the new rows took the cells the old ones gave back

    table->reloadData();
    table->layoutIfNeeded();
    // A reload also hands its cells back first: asking again for all ten visible rows makes none.
    EXPECT_EQ(rows->cellsMade, 10);
    EXPECT_EQ(table->indexPathForCell(table->cellForRowAtIndexPath(at(0, 55)).get())->row(), 55);
}

TEST(Table, KeepsWhatTheDataSourceSaidUntilReloaded) {
    auto rows = std::make_shared<Rows>();
    rows->sections = {names(2), names(3)};
    rows->titles = {"A", "B"};
    rows->index = std::vector<std::string>{"A", "B"};
    auto table = tableFor(rows);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    EXPECT_EQ(table->titleForHeaderInSection(1), "B");
    // From here the lists hold one section of one row, yet the table must go on answering two
    // sections.
    rows->sections = {names(1)};
    rows->index = std::nullopt;
    EXPECT_EQ(table->numberOfSections(), 2);
    // Asks again for the index alone; the section and row counts wait for reloadData.
    table->reloadSectionIndexTitles();
    EXPECT_FALSE(table->sectionIndexTitles().has_value());
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
}

TEST(Table, SelectionOfOneRowAndItsLimits) {
    auto rows = std::make_shared<Rows>();
    rows->sections = {names(3), names(2)};
    auto table = tableFor(rows);
    table->selectRowAtIndexPathAnimatedScrollPosition(at(0, 1), false, UITableViewScrollPositionNone);
    table->selectRowAtIndexPathAnimatedScrollPosition(at(1, 0), false, UITableViewScrollPositionNone);
    EXPECT_EQ(selection(table), std::vector<std::string>{"1.0"});
    // Row 2 is one past the end of a section of two rows, and section 2 below is one past the last
    // section. Both throw, and the selection made before them must survive.
    EXPECT_THROW(table->selectRowAtIndexPathAnimatedScrollPosition(at(1, 2), false, UITableViewScrollPositionNone), NSException);
    EXPECT_THROW(table->selectRowAtIndexPathAnimatedScrollPosition(at(2, 0), false, UITableViewScrollPositionNone), NSException);
    EXPECT_EQ(selection(table), std::vector<std::string>{"1.0"});
    table->reloadData();   // a reload clears the selection
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);
    EXPECT_TRUE(rows->told.empty());   // selecting in code tells the delegate nothing
}

TEST(Table, TapsSelectAndTellTheDelegateEveryTime) {
    auto rows = std::make_shared<Rows>();
    rows->sections = {names(3)};
    auto table = tableFor(rows);
    EXPECT_EQ(table->tapRow(at(0, 0)), "");
    EXPECT_EQ(table->tapRow(at(0, 0)), "");
    EXPECT_EQ(table->tapRow(at(0, 2)), "");
    EXPECT_EQ(table->tapRow(at(0, 3)), "no such row");
    // Tapping the selected row again reports a second select with no deselect between. Moving to
    // row 2 reports the deselect of row 0 first, and the refused tap on row 3 leaves no entry.
    EXPECT_EQ(rows->told, (std::vector<std::string>{"select 0.0", "select 0.0", "deselect 0.0", "select 0.2"}));
    EXPECT_EQ(selection(table), std::vector<std::string>{"0.2"});
}

TEST(Table, EditingWithTheCheckmarkStyleSelectsManyAndClearsOnChange) {
    auto rows = std::make_shared<Rows>();
    rows->sections = {names(4)};
    auto table = tableFor(rows);
    // Selected before editing starts, so that the empty selection after the switch shows that the
    // switch cleared it.
    table->selectRowAtIndexPathAnimatedScrollPosition(at(0, 0), false, UITableViewScrollPositionNone);
    rows->style = UITableViewCellEditingStyleMultipleSelection;
    table->setEditingAnimated(true, true);
    EXPECT_TRUE(selection(table).empty());
    table->tapRow(at(0, 3));
    table->tapRow(at(0, 1));
    table->tapRow(at(0, 2));
    table->tapRow(at(0, 2));   // a second tap takes the checkmark off
    // Rows were tapped in the order 3, 1, 2, 2: the last two taps cancel out, and rows 1 and 3
    // come back sorted, not in tap order.
    EXPECT_EQ(selection(table), (std::vector<std::string>{"0.1", "0.3"}));   // in the table's order
    // A row without a cell gives null, and the results are dereferenced at once, so the layout has
    // to come first.
    table->layoutIfNeeded();
    EXPECT_EQ(table->cellForRowAtIndexPath(at(0, 1))->editingStyle(), UITableViewCellEditingStyleMultipleSelection);
    EXPECT_TRUE(table->cellForRowAtIndexPath(at(0, 1))->isSelected());

    // The answer changes in the middle of editing with no reload, so the tap must go by the style
    // as it is now.
    rows->style = UITableViewCellEditingStyleDelete;   // delete-style rows take no taps while editing
    rows->told.clear();
    table->tapRow(at(0, 0));
    EXPECT_TRUE(rows->told.empty());
    // Rows 1 and 3 still have their checkmarks here; leaving the editing mode drops them, as
    // entering it dropped row 0.
    table->setEditing(false);
    EXPECT_TRUE(selection(table).empty());
    table->layoutIfNeeded();
    EXPECT_EQ(table->cellForRowAtIndexPath(at(0, 1))->editingStyle(), UITableViewCellEditingStyleNone);
}

TEST(Table, DeletedRowsMustAgreeWithTheDataSource) {
    auto rows = std::make_shared<Rows>();
    rows->sections = {names(5)};
    auto table = tableFor(rows);
    table->layoutIfNeeded();
    table->selectRowAtIndexPathAnimatedScrollPosition(at(0, 4), false, UITableViewScrollPositionNone);
    auto lastCell = table->cellForRowAtIndexPath(at(0, 4));

    // The list must lose its row before the update ends, because the table then compares counts: 5
    // rows less 1 deleted must equal the 4 that the data source reports.
    rows->sections[0].erase(rows->sections[0].begin() + 1);
    table->beginUpdates();
    table->deleteRowsAtIndexPathsWithRowAnimation({at(0, 1)}, UITableViewRowAnimationAutomatic);
    table->endUpdates();
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    // Row 4 lay below the deleted row 1, so its selection moves to 3.
    EXPECT_EQ(selection(table), std::vector<std::string>{"0.3"});   // the selected row moved up
    // The same cell object follows the row to its new path; it is not made again.
    EXPECT_EQ(table->cellForRowAtIndexPath(at(0, 3)), lastCell);

    // The data source did not drop the row: the platform's inconsistency exception.
    EXPECT_THROW(table->deleteRowsAtIndexPathsWithRowAnimation({at(0, 0)}, UITableViewRowAnimationAutomatic), NSException);
    // Rows now run from 0 to 3, so row 9 cannot be deleted. Outside beginUpdates and endUpdates
    // each delete is checked on its own, at the call.
    EXPECT_THROW(table->deleteRowsAtIndexPathsWithRowAnimation({at(0, 9)}, UITableViewRowAnimationAutomatic), NSException);
}

TEST(Table, ReloadedRowsAreMadeAgainAndLoseTheirSelection) {
    auto rows = std::make_shared<Rows>();
    rows->sections = {names(3)};
    auto table = tableFor(rows);
    table->layoutIfNeeded();
    table->selectRowAtIndexPathAnimatedScrollPosition(at(0, 1), false, UITableViewScrollPositionNone);
    rows->sections[0][1] = "renamed";
    // Taken before the reload so that the difference counts only what the reload asks for: one
    // cell, although three rows are visible.
    int asked = rows->cellsAsked;
    table->reloadRowsAtIndexPathsWithRowAnimation({at(0, 1)}, UITableViewRowAnimationAutomatic);
    EXPECT_EQ(table->cellForRowAtIndexPath(at(0, 1))->textLabel()->text(), "renamed");
    EXPECT_EQ(rows->cellsAsked, asked + 1);
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);
}

TEST(Table, AccessoryButtonsSwipesAndRefreshControls) {
    auto rows = std::make_shared<Rows>();
    rows->sections = {names(3)};
    auto table = tableFor(rows);
    // The tap and swipe helpers return an empty string when the action went through and a
    // non-empty one when the row refused it.
    EXPECT_EQ(table->tapAccessory(at(0, 1)), "");   // odd rows have the detail button
    EXPECT_NE(table->tapAccessory(at(0, 0)), "");
    EXPECT_EQ(table->swipeToDelete(at(0, 2)), "");
    rows->style = UITableViewCellEditingStyleNone;
    EXPECT_NE(table->swipeToDelete(at(0, 2)), "");
    // Only the two accepted actions reached the delegate; the refused ones left no entry.
    EXPECT_EQ(rows->told, (std::vector<std::string>{"accessory 0.1", "commit 1 0.2"}));

    auto control = UIRefreshControl::make();
    // Adding the control as a plain subview is enough for the table to list it among its refresh
    // controls.
    table->addSubview(control);
    EXPECT_EQ(table->refreshControls().size(), 1u);
    control->pull();
    // Refreshing lasts until endRefreshing is called; the pull alone does not finish it.
    EXPECT_TRUE(control->isRefreshing());
    control->endRefreshing();
    EXPECT_FALSE(control->isRefreshing());
}

TEST(Table, HeaderViewSitsAboveTheRows) {
    auto rows = std::make_shared<Rows>();
    rows->sections = {names(20)};
    auto table = tableFor(rows, 100);
    auto header = UIView::make(CGRectMake(10, 0, 290, 80));
    table->setTableHeaderView(header);
    EXPECT_EQ(table->rectForRowAtIndexPath(at(0, 0)).minY(), 80);
    table->layoutIfNeeded();
    // The header leaves 20 of the 100 points. Row 0 spans 80 to 124 and counts although it is cut
    // off; row 1 would start at 124, out of view.
    EXPECT_EQ(table->visibleCells().size(), 1u);   // 80 points of header, then row 0
    // Null takes the old header out of the view tree as well, and the rows move back up to 0.
    table->setTableHeaderView(nullptr);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(table->rectForRowAtIndexPath(at(0, 0)).minY(), 0);
}
