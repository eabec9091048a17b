#include "UITableView.h"

#include <algorithm>

#include "NSString.h"
#include "UIRefreshControl.h"

UITableView::UITableView(CGRect frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
    setBackgroundColor(style == UITableViewStyleGrouped ? UIColor::groupTableViewBackgroundColor() : UIColor::whiteColor());
}

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) {
    delegate_ = delegate;
    UIScrollView::setDelegate(delegate);
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view) {
    if (headerView_) headerView_->removeFromSuperview();
    headerView_ = std::move(view);
    if (headerView_) addSubview(headerView_);
    computeGeometry();
    setNeedsLayout();
}

void UITableView::setFrame(CGRect frame) {
    bool resized = !(frame.size == this->frame().size);
    UIScrollView::setFrame(frame);
    if (resized && !needsReload_) computeGeometry();
}

// ---- data

void UITableView::ensureLoaded() {
    if (needsReload_) reloadData();
}

void UITableView::loadCounts() {
    auto ds = dataSource();
    sections_.clear();
    long n = ds ? ds->numberOfSectionsInTableView(this) : 0;
    for (long s = 0; s < n; ++s) {
        Section section;
        section.rows = std::max(0L, ds->tableViewNumberOfRowsInSection(this, s));
        section.title = ds->tableViewTitleForHeaderInSection(this, s);
        sections_.push_back(std::move(section));
    }
    indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(this) : std::nullopt;
}

void UITableView::computeGeometry() {
    auto d = delegate();
    double y = headerView_ ? headerView_->frame().size.height : 0;
    for (size_t s = 0; s < sections_.size(); ++s) {
        Section& section = sections_[s];
        bool titled = !section.title.empty();
        section.headerHeight = style_ == UITableViewStyleGrouped ? (titled ? 38 : 18) : (titled ? 22 : 0);
        section.headerY = y;
        y += section.headerHeight;
        section.rowY.assign(static_cast<size_t>(section.rows), 0);
        section.rowHeight.assign(static_cast<size_t>(section.rows), rowHeight_);
        for (long r = 0; r < section.rows; ++r) {
            double h = d ? d->tableViewHeightForRowAtIndexPath(this, path({static_cast<long>(s), r})) : -1;
            if (h < 0) h = rowHeight_;
            section.rowY[static_cast<size_t>(r)] = y;
            section.rowHeight[static_cast<size_t>(r)] = h;
            y += h;
        }
        if (style_ == UITableViewStyleGrouped) y += 10;
    }
    setContentSize(CGSizeMake(frame().size.width, y));
    setContentOffset(contentOffset());   // kept within the new content
}

void UITableView::enqueue(const std::shared_ptr<UITableViewCell>& cell) {
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) reuse_[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::reloadData() {
    needsReload_ = false;
    for (auto& [key, cell] : visible_) enqueue(cell);
    visible_.clear();
    selected_.clear();
    loadCounts();
    computeGeometry();
    setNeedsLayout();
}

void UITableView::checkRow(const NSIndexPath& indexPath, const char* operation) {
    if (!hasRow(indexPath))
        NSException::raise(NSRangeException, NSString::stringWithFormat("-[UITableView %s]: row (%ld) beyond bounds of section (%ld)",
                                                                        operation, indexPath.row(), indexPath.section()));
}

void UITableView::reloadRowsAtIndexPathsWithRowAnimation(const IndexPathList& indexPaths, UITableViewRowAnimation) {
    ensureLoaded();
    for (const auto& p : indexPaths) {
        if (!p) continue;
        checkRow(*p, "reloadRowsAtIndexPaths:withRowAnimation:");
        Key key{p->section(), p->row()};
        auto it = visible_.find(key);
        if (it != visible_.end()) {
            enqueue(it->second);
            visible_.erase(it);
        }
        selected_.erase(key);
    }
    computeGeometry();
    setNeedsLayout();
}

void UITableView::reloadSectionIndexTitles() {
    auto ds = dataSource();
    indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(this) : std::nullopt;
}

void UITableView::beginUpdates() {
    ensureLoaded();
    ++updateDepth_;
}

void UITableView::deleteRowsAtIndexPathsWithRowAnimation(const IndexPathList& indexPaths, UITableViewRowAnimation) {
    ensureLoaded();
    for (const auto& p : indexPaths)
        if (p) checkRow(*p, "deleteRowsAtIndexPaths:withRowAnimation:");
    beginUpdates();
    for (const auto& p : indexPaths)
        if (p) pendingDeletes_[p->section()].insert(p->row());
    endUpdates();
}

void UITableView::insertRowsAtIndexPathsWithRowAnimation(const IndexPathList& indexPaths, UITableViewRowAnimation) {
    beginUpdates();
    for (const auto& p : indexPaths)
        if (p) pendingInserts_[p->section()].insert(p->row());
    endUpdates();
}

// At the end of the outermost update the data source must agree with the rows deleted and
// inserted, as the platform checks; the selection and the visible cells follow the rows.
void UITableView::endUpdates() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ > 0) return;
    auto deletes = std::move(pendingDeletes_);
    auto inserts = std::move(pendingInserts_);
    pendingDeletes_.clear();
    pendingInserts_.clear();
    if (deletes.empty() && inserts.empty()) return;

    std::vector<long> before;
    for (const auto& s : sections_) before.push_back(s.rows);
    loadCounts();
    if (sections_.size() != before.size()) {
        auto message = NSString::stringWithFormat(
            "Invalid update: invalid number of sections. The number of sections contained in the table view after the update (%lu) "
            "must be equal to the number of sections contained in the table view before the update (%lu)",
            sections_.size(), before.size());
        needsReload_ = true;
        NSException::raise(NSInternalInconsistencyException, message);
    }
    for (size_t s = 0; s < before.size(); ++s) {
        long removed = deletes.count(static_cast<long>(s)) ? static_cast<long>(deletes[static_cast<long>(s)].size()) : 0;
        long added = inserts.count(static_cast<long>(s)) ? static_cast<long>(inserts[static_cast<long>(s)].size()) : 0;
        if (sections_[s].rows != before[s] - removed + added) {
            auto message = NSString::stringWithFormat(
                "Invalid update: invalid number of rows in section %lu. The number of rows contained in an existing section after the "
                "update (%ld) must be equal to the number of rows contained in that section before the update (%ld), plus or minus the "
                "number of rows inserted or deleted from that section (%ld inserted, %ld deleted)",
                s, sections_[s].rows, before[s], added, removed);
            needsReload_ = true;
            NSException::raise(NSInternalInconsistencyException, message);
        }
    }
    auto move = [&](const Key& key) -> std::optional<Key> {
        long s = key.first, r = key.second;
        if (deletes.count(s)) {
            const auto& d = deletes[s];
            if (d.count(r)) return std::nullopt;
            r -= static_cast<long>(std::distance(d.begin(), d.lower_bound(r)));
        }
        if (inserts.count(s))
            for (long i : inserts[s])
                if (i <= r) ++r;
        return Key{s, r};
    };
    std::set<Key> selected;
    for (const auto& key : selected_)
        if (auto moved = move(key)) selected.insert(*moved);
    selected_ = std::move(selected);
    std::map<Key, std::shared_ptr<UITableViewCell>> visible;
    for (auto& [key, cell] : visible_) {
        if (auto moved = move(key)) visible[*moved] = cell;
        else enqueue(cell);
    }
    visible_ = std::move(visible);
    computeGeometry();
    setNeedsLayout();
}

long UITableView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

long UITableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return sections_[static_cast<size_t>(section)].rows;
}

std::string UITableView::titleForHeaderInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return "";
    return sections_[static_cast<size_t>(section)].title;
}

std::optional<std::vector<std::string>> UITableView::sectionIndexTitles() {
    ensureLoaded();
    return indexTitles_;
}

bool UITableView::hasRow(const NSIndexPath& p) {
    ensureLoaded();
    return p.section() >= 0 && p.section() < static_cast<long>(sections_.size()) && p.row() >= 0 &&
           p.row() < sections_[static_cast<size_t>(p.section())].rows;
}

// ---- cells

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reuse_.find(identifier);
    if (it == reuse_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!indexPath) return nullptr;
    if (!inLayout_ && (needsReload_ || needsLayout())) layoutIfNeeded();
    auto it = visible_.find({indexPath->section(), indexPath->row()});
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
    if (!inLayout_ && (needsReload_ || needsLayout())) layoutIfNeeded();
    std::vector<std::shared_ptr<UITableViewCell>> out;
    for (auto& [key, cell] : visible_) out.push_back(cell);
    return out;
}

IndexPathList UITableView::indexPathsForVisibleRows() {
    if (!inLayout_ && (needsReload_ || needsLayout())) layoutIfNeeded();
    IndexPathList out;
    for (auto& [key, cell] : visible_) out.push_back(path(key));
    return out;
}

std::shared_ptr<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) {
    for (auto& [key, c] : visible_)
        if (c.get() == cell) return path(key);
    return nullptr;
}

CGRect UITableView::rectForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!indexPath || !hasRow(*indexPath)) return CGRectZero;
    const Section& s = sections_[static_cast<size_t>(indexPath->section())];
    auto r = static_cast<size_t>(indexPath->row());
    return CGRectMake(0, s.rowY[r], frame().size.width, s.rowHeight[r]);
}

CGRect UITableView::rectForHeaderInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return CGRectZero;
    const Section& s = sections_[static_cast<size_t>(section)];
    return CGRectMake(0, s.headerY, frame().size.width, s.headerHeight);
}

void UITableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const std::shared_ptr<NSIndexPath>& indexPath,
                                                                 UITableViewScrollPosition position, bool animated) {
    if (!indexPath) return;
    checkRow(*indexPath, "scrollToRowAtIndexPath:atScrollPosition:animated:");
    CGRect r = rectForRowAtIndexPath(indexPath);
    double h = frame().size.height;
    CGPoint offset = contentOffset();
    switch (position) {
        case UITableViewScrollPositionTop: offset.y = r.minY(); break;
        case UITableViewScrollPositionMiddle: offset.y = r.midY() - h / 2; break;
        case UITableViewScrollPositionBottom: offset.y = r.maxY() - h; break;
        default: scrollRectToVisibleAnimated(r, animated); return;
    }
    setContentOffsetAnimated(offset, animated);
}

void UITableView::layoutSubviews() {
    ensureLoaded();
    if (inLayout_) return;
    inLayout_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inLayout_};
    auto self = shared_from_this();
    if (headerView_) {
        CGRect f = headerView_->frame();
        headerView_->setFrame(CGRectMake(f.origin.x, 0, f.size.width, f.size.height));
    }
    double top = contentOffset().y, bottom = top + frame().size.height;
    std::set<Key> wanted;
    for (size_t s = 0; s < sections_.size(); ++s)
        for (long r = 0; r < sections_[s].rows; ++r) {
            double y = sections_[s].rowY[static_cast<size_t>(r)], h = sections_[s].rowHeight[static_cast<size_t>(r)];
            if (y >= bottom) break;
            if (y + h > top && h > 0) wanted.insert({static_cast<long>(s), r});
        }
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
        } else {
            enqueue(it->second);
            it = visible_.erase(it);
        }
    }
    auto ds = dataSource();
    auto d = delegate();
    for (const auto& key : wanted) {
        if (visible_.count(key)) continue;
        auto cell = ds ? ds->tableViewCellForRowAtIndexPath(this, path(key)) : nullptr;
        if (!cell)
            NSException::raise(NSInternalInconsistencyException,
                               "UITableView dataSource must return a cell from tableView:cellForRowAtIndexPath:");
        visible_[key] = cell;
        addSubview(cell);
        if (d) d->tableViewWillDisplayCellForRowAtIndexPath(this, cell, path(key));
    }
    for (auto& [key, cell] : visible_) {
        const Section& s = sections_[static_cast<size_t>(key.first)];
        cell->setFrame(CGRectMake(0, s.rowY[static_cast<size_t>(key.second)], frame().size.width,
                                  s.rowHeight[static_cast<size_t>(key.second)]));
        cell->setSelected(selected_.count(key) > 0);
        cell->setEditing(editing_);
        cell->setEditingStyle(editing_ ? editingStyleForRow(path(key)) : UITableViewCellEditingStyleNone);
        cell->setNeedsLayout();
    }
}

// ---- selection

std::shared_ptr<NSIndexPath> UITableView::indexPathForSelectedRow() {
    ensureLoaded();
    return selected_.empty() ? nullptr : path(*selected_.begin());
}

IndexPathList UITableView::indexPathsForSelectedRows() {
    ensureLoaded();
    IndexPathList out;
    for (const auto& key : selected_) out.push_back(path(key));
    return out;
}

void UITableView::selectKey(const Key& key, bool notify) {
    bool multiple = editing_ || allowsMultipleSelection_;
    if (!multiple) {
        auto others = selected_;
        for (const auto& k : others)
            if (k != key) deselectKey(k, notify);
    }
    selected_.insert(key);
    auto it = visible_.find(key);
    if (it != visible_.end()) it->second->setSelected(true);
}

void UITableView::deselectKey(const Key& key, bool notify) {
    if (!selected_.erase(key)) return;
    auto it = visible_.find(key);
    if (it != visible_.end()) it->second->setSelected(false);
    if (notify)
        if (auto d = delegate()) d->tableViewDidDeselectRowAtIndexPath(this, path(key));
}

void UITableView::selectRowAtIndexPathAnimatedScrollPosition(const std::shared_ptr<NSIndexPath>& indexPath, bool animated,
                                                             UITableViewScrollPosition position) {
    if (!indexPath) {
        auto all = selected_;
        for (const auto& k : all) deselectKey(k, false);
        return;
    }
    checkRow(*indexPath, "selectRowAtIndexPath:animated:scrollPosition:");
    selectKey({indexPath->section(), indexPath->row()}, false);
    if (position != UITableViewScrollPositionNone) scrollToRowAtIndexPathAtScrollPositionAnimated(indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPathAnimated(const std::shared_ptr<NSIndexPath>& indexPath, bool) {
    if (indexPath) deselectKey({indexPath->section(), indexPath->row()}, false);
}

// ---- editing

void UITableView::setEditingAnimated(bool editing, bool) {
    if (editing == editing_) return;
    editing_ = editing;
    auto all = selected_;
    for (const auto& k : all) deselectKey(k, false);
    setNeedsLayout();
}

UITableViewCellEditingStyle UITableView::editingStyleForRow(const std::shared_ptr<NSIndexPath>& indexPath) {
    auto ds = dataSource();
    if (ds && !ds->tableViewCanEditRowAtIndexPath(this, indexPath)) return UITableViewCellEditingStyleNone;
    auto d = delegate();
    return d ? d->tableViewEditingStyleForRowAtIndexPath(this, indexPath) : UITableViewCellEditingStyleDelete;
}

// ---- the user's touches

std::string UITableView::tapRow(const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!indexPath || !hasRow(*indexPath)) return "no such row";
    auto self = shared_from_this();
    scrollToRowAtIndexPathAtScrollPositionAnimated(indexPath, UITableViewScrollPositionNone, false);
    layoutIfNeeded();
    Key key{indexPath->section(), indexPath->row()};
    auto d = delegate();
    if (editing_) {
        bool multiple = allowsMultipleSelectionDuringEditing_ ||
                        editingStyleForRow(indexPath) == UITableViewCellEditingStyleMultipleSelection;
        if (multiple && selected_.count(key)) {
            deselectKey(key, true);
            return "";
        }
        if (!multiple && !allowsSelectionDuringEditing_) return "";
    } else {
        if (!allowsSelection_) return "";
        if (allowsMultipleSelection_ && selected_.count(key)) {
            deselectKey(key, true);
            return "";
        }
    }
    auto target = d ? d->tableViewWillSelectRowAtIndexPath(this, indexPath) : indexPath;
    if (!target || !hasRow(*target)) return "";
    if (!editing_ && !allowsMultipleSelection_) {
        auto others = selected_;
        for (const auto& k : others)
            if (k != Key{target->section(), target->row()}) deselectKey(k, true);
    }
    selectKey({target->section(), target->row()}, true);
    if (d = delegate(); d) d->tableViewDidSelectRowAtIndexPath(this, target);
    return "";
}

std::string UITableView::tapAccessory(const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!indexPath || !hasRow(*indexPath)) return "no such row";
    auto self = shared_from_this();
    scrollToRowAtIndexPathAtScrollPositionAnimated(indexPath, UITableViewScrollPositionNone, false);
    auto cell = cellForRowAtIndexPath(indexPath);
    if (!cell) return "the row is not on screen";
    if (editing_) return "no accessory button while the table is editing";
    auto type = cell->accessoryType();
    if (cell->accessoryView() ||
        (type != UITableViewCellAccessoryDetailDisclosureButton && type != UITableViewCellAccessoryDetailButton))
        return "the row has no accessory button";
    if (auto d = delegate()) d->tableViewAccessoryButtonTappedForRowWithIndexPath(this, indexPath);
    return "";
}

std::string UITableView::swipeToDelete(const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!indexPath || !hasRow(*indexPath)) return "no such row";
    auto self = shared_from_this();
    if (editingStyleForRow(indexPath) != UITableViewCellEditingStyleDelete) return "the row cannot be deleted";
    auto d = delegate();
    if (d) d->tableViewWillBeginEditingRowAtIndexPath(this, indexPath);
    if (auto ds = dataSource()) ds->tableViewCommitEditingStyleForRowAtIndexPath(this, UITableViewCellEditingStyleDelete, indexPath);
    if (d = delegate(); d) d->tableViewDidEndEditingRowAtIndexPath(this, indexPath);
    return "";
}

std::vector<std::shared_ptr<UIRefreshControl>> UITableView::refreshControls() const {
    std::vector<std::shared_ptr<UIRefreshControl>> out;
    for (const auto& v : subviews())
        if (auto control = std::dynamic_pointer_cast<UIRefreshControl>(v)) out.push_back(control);
    return out;
}
