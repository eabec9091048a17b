/*
 * Lets a table ask for its sections, rows, titles and cells, and hand a committed edit back. The
 * defaults together describe one section with no rows, titles or index, so a source overrides just
 * the parts it supplies.
 */
#pragma once
// The table's data source; every method has a default, as an optional method that is not
// implemented behaves.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NSIndexPath.h"
#include "UITableViewCell.h"

// Declared, not included, because UITableView.h includes this header.
class UITableView;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(UITableView*) { return 1; }
    virtual long tableViewNumberOfRowsInSection(UITableView*, long) { return 0; }
    // No cell goes with the default of no rows; a source that reports rows has to override this
    // too.
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) {
        return nullptr;
    }
    // "" for no header.
    virtual std::string tableViewTitleForHeaderInSection(UITableView*, long) { return ""; }
    virtual std::string tableViewTitleForFooterInSection(UITableView*, long) { return ""; }
    // No value: no section index.
    virtual std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView*) { return std::nullopt; }
    // By default index title 3 leads to section 3; override it when titles and sections do not
    // match one to one.
    virtual long tableViewSectionForSectionIndexTitleAtIndex(UITableView*, const std::string&, long index) { return index; }
    // Rows can be edited unless the source says otherwise, yet the default commit does nothing, so
    // changing the data is left to an override.
    virtual bool tableViewCanEditRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) { return true; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(UITableView*, UITableViewCellEditingStyle,
                                                              const std::shared_ptr<NSIndexPath>&) {}
};
