#pragma once
// Table views: sections and rows from the data source, cells made for the visible rows only
// (at layout, through the reuse queue), selection (one row, or many while editing rows of the
// checkmark style), editing, updates, a header view, section titles and the section index.
// The table keeps what the data source last told it (counts, titles, index) until it is
// reloaded or updated, as the platform's table does.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UIColor.h"
#include "UIScrollView.h"
#include "UITableViewCell.h"
#include "UITableViewDataSource.h"
#include "UITableViewDelegate.h"

class UIRefreshControl;

enum UITableViewStyle : long { UITableViewStylePlain = 0, UITableViewStyleGrouped = 1 };

enum UITableViewRowAnimation : long {
    UITableViewRowAnimationFade = 0,
    UITableViewRowAnimationRight = 1,
    UITableViewRowAnimationLeft = 2,
    UITableViewRowAnimationTop = 3,
    UITableViewRowAnimationBottom = 4,
    UITableViewRowAnimationNone = 5,
    UITableViewRowAnimationMiddle = 6,
    UITableViewRowAnimationAutomatic = 100,
};

enum UITableViewScrollPosition : long {
    UITableViewScrollPositionNone = 0,
    UITableViewScrollPositionTop = 1,
    UITableViewScrollPositionMiddle = 2,
    UITableViewScrollPositionBottom = 3,
};

using IndexPathList = std::vector<std::shared_ptr<NSIndexPath>>;

class UITableView : public UIScrollView {
public:
    UITableView(CGRect frame, UITableViewStyle style);
    static std::shared_ptr<UITableView> make(CGRect frame, UITableViewStyle style) {
        return std::make_shared<UITableView>(frame, style);
    }

    UITableViewStyle style() const { return style_; }
    // Neither is retained.
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource);
    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate);
    std::shared_ptr<UITableViewDelegate> delegate() const { return delegate_.lock(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    std::shared_ptr<UIView> tableHeaderView() const { return headerView_; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    std::shared_ptr<UIColor> sectionIndexBackgroundColor() const { return sectionIndexBackgroundColor_; }
    void setSectionIndexBackgroundColor(std::shared_ptr<UIColor> color) { sectionIndexBackgroundColor_ = std::move(color); }

    // Data.
    void reloadData();
    void reloadRowsAtIndexPathsWithRowAnimation(const IndexPathList& indexPaths, UITableViewRowAnimation animation);
    void reloadSectionIndexTitles();
    void beginUpdates();
    void endUpdates();
    void deleteRowsAtIndexPathsWithRowAnimation(const IndexPathList& indexPaths, UITableViewRowAnimation animation);
    void insertRowsAtIndexPathsWithRowAnimation(const IndexPathList& indexPaths, UITableViewRowAnimation animation);
    long numberOfSections();
    long numberOfRowsInSection(long section);
    std::string titleForHeaderInSection(long section);
    std::optional<std::vector<std::string>> sectionIndexTitles();
    bool hasRow(const NSIndexPath& indexPath);

    // Cells.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell of a visible row; nil for a row that is not on screen.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    IndexPathList indexPathsForVisibleRows();
    std::shared_ptr<NSIndexPath> indexPathForCell(const UITableViewCell* cell);
    CGRect rectForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);
    // The header of a section in the table's content (zero for a section that does not exist).
    CGRect rectForHeaderInSection(long section);
    void scrollToRowAtIndexPathAtScrollPositionAnimated(const std::shared_ptr<NSIndexPath>& indexPath,
                                                        UITableViewScrollPosition position, bool animated);

    // Selection. Selecting a row that does not exist raises NSRangeException.
    std::shared_ptr<NSIndexPath> indexPathForSelectedRow();
    IndexPathList indexPathsForSelectedRows();   // in the table's order; empty when none
    void selectRowAtIndexPathAnimatedScrollPosition(const std::shared_ptr<NSIndexPath>& indexPath, bool animated,
                                                    UITableViewScrollPosition position);
    void deselectRowAtIndexPathAnimated(const std::shared_ptr<NSIndexPath>& indexPath, bool animated);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
    bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
    void setAllowsMultipleSelectionDuringEditing(bool allows) { allowsMultipleSelectionDuringEditing_ = allows; }

    // Editing. Changing the editing state clears the selection.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    void setEditingAnimated(bool editing, bool animated);
    // The editing style the delegate gives a row (none for a row that cannot be edited).
    UITableViewCellEditingStyle editingStyleForRow(const std::shared_ptr<NSIndexPath>& indexPath);

    // What the user's finger does on a row: the row must exist; it is scrolled into view first.
    // Each answers "" when done, else why it could not apply.
    std::string tapRow(const std::shared_ptr<NSIndexPath>& indexPath);
    std::string tapAccessory(const std::shared_ptr<NSIndexPath>& indexPath);
    std::string swipeToDelete(const std::shared_ptr<NSIndexPath>& indexPath);
    // The refresh controls that a pull reaches (added to the table as subviews).
    std::vector<std::shared_ptr<UIRefreshControl>> refreshControls() const;

    void layoutSubviews() override;
    void setFrame(CGRect frame) override;
    std::string className() const override { return "UITableView"; }

private:
    using Key = std::pair<long, long>;
    struct Section {
        long rows = 0;
        std::string title;
        double headerY = 0, headerHeight = 0;
        std::vector<double> rowY, rowHeight;
    };
    void ensureLoaded();
    void loadCounts();
    void computeGeometry();
    void enqueue(const std::shared_ptr<UITableViewCell>& cell);
    void checkRow(const NSIndexPath& indexPath, const char* operation);
    std::shared_ptr<NSIndexPath> path(const Key& key) const { return NSIndexPath::indexPathForRowInSection(key.second, key.first); }
    void selectKey(const Key& key, bool notify);
    void deselectKey(const Key& key, bool notify);

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> delegate_;
    double rowHeight_ = 44;
    std::shared_ptr<UIView> headerView_;
    std::shared_ptr<UIColor> sectionIndexBackgroundColor_;
    bool needsReload_ = true;
    bool inLayout_ = false;
    std::vector<Section> sections_;
    std::optional<std::vector<std::string>> indexTitles_;
    std::map<Key, std::shared_ptr<UITableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reuse_;
    std::set<Key> selected_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    bool allowsMultipleSelectionDuringEditing_ = false;
    bool editing_ = false;
    int updateDepth_ = 0;
    std::map<long, std::set<long>> pendingDeletes_, pendingInserts_;
};
