#include "ScreenReport.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "BadgedTableViewCell.h"
#include "MPMoviePlayerController.h"
#include "NSString.h"
#include "ScreenRecords.h"
#include "UIActionSheet.h"
#include "UIActivityIndicatorView.h"
#include "UIAlertView.h"
#include "UIApplication.h"
#include "UINavigationController.h"
#include "UIDocumentInteractionController.h"
#include "UIPasteboard.h"
#include "UIPopoverController.h"
#include "UISlider.h"
#include "UISwitch.h"
#include "UITabBarController.h"
#include "UITableViewController.h"
#include "UITextField.h"
#include "UIWindow.h"

using nlohmann::json;

namespace {
json orNull(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

// null: no image; else the device path it came from ("" when made from data).
json imageOf(const std::shared_ptr<UIImage>& image) { return image ? json(image->sourcePath()) : json(nullptr); }

json buttonOf(const std::shared_ptr<UIBarButtonItem>& item) {
    if (!item) return nullptr;
    json b;
    b["title"] = item->isSystemItem() ? item->systemItemName() : item->title();
    b["system"] = item->isSystemItem();
    b["enabled"] = item->isEnabled();
    return b;
}

const char* accessoryName(const std::shared_ptr<UITableViewCell>& cell) {
    if (cell->accessoryView()) return "view";
    switch (cell->accessoryType()) {
        case UITableViewCellAccessoryDisclosureIndicator: return "disclosure";
        case UITableViewCellAccessoryDetailDisclosureButton: return "detail";
        case UITableViewCellAccessoryCheckmark: return "checkmark";
        case UITableViewCellAccessoryDetailButton: return "detail-button";
        default: return "none";
    }
}

json editingName(UITableViewCellEditingStyle style) {
    switch (static_cast<long>(style)) {
        case 0: return "none";
        case 1: return "delete";
        case 2: return "insert";
        case 3: return "multiselect";
        default: return static_cast<long>(style);
    }
}

std::shared_ptr<UILabel> firstLabel(const std::shared_ptr<UIView>& view) {
    if (auto label = std::dynamic_pointer_cast<UILabel>(view)) return label;
    for (const auto& child : view->subviews())
        if (auto found = firstLabel(child)) return found;
    return nullptr;
}

bool spinnerShowing(const std::shared_ptr<UIView>& view) {
    if (view->isHidden()) return false;
    if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(view); spinner && spinner->isShowing()) return true;
    for (const auto& child : view->subviews())
        if (spinnerShowing(child)) return true;
    return false;
}

void collectFields(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UITextField>>& out) {
    if (view->isHidden()) return;
    if (auto field = std::dynamic_pointer_cast<UITextField>(view)) out.push_back(field);
    for (const auto& child : view->subviews()) collectFields(child, out);
}

// The image of an image view the app put in the cell's content view (not the cell's own).
json contentImageOf(const std::shared_ptr<UITableViewCell>& cell) {
    for (const auto& view : cell->contentView()->subviews()) {
        auto imageView = std::dynamic_pointer_cast<UIImageView>(view);
        if (imageView && imageView != cell->imageView() && !imageView->isHidden()) return imageOf(imageView->image());
    }
    return nullptr;
}

// The table cell that holds view, if any.
std::shared_ptr<UITableViewCell> cellHolding(const std::shared_ptr<UIView>& view) {
    for (auto v = view->superview(); v; v = v->superview())
        if (auto cell = std::dynamic_pointer_cast<UITableViewCell>(v)) return cell;
    return nullptr;
}

const char* keyboardName(UIKeyboardType type) {
    switch (type) {
        case UIKeyboardTypeNumberPad: return "number-pad";
        case UIKeyboardTypeNumbersAndPunctuation: return "numbers-and-punctuation";
        default: return "default";
    }
}

std::shared_ptr<UITableView> firstTable(const std::shared_ptr<UIView>& view) {
    if (auto table = std::dynamic_pointer_cast<UITableView>(view)) return table;
    for (const auto& child : view->subviews())
        if (auto found = firstTable(child)) return found;
    return nullptr;
}

std::shared_ptr<UITabBarController> findTab(const std::shared_ptr<UIViewController>& vc) {
    if (!vc) return nullptr;
    if (auto tab = std::dynamic_pointer_cast<UITabBarController>(vc)) return tab;
    for (const auto& child : vc->childViewControllers())
        if (auto found = findTab(child)) return found;
    return nullptr;
}

json overlayOf(const std::shared_ptr<UIViewController>& vc) {
    if (!vc || !vc->isViewLoaded()) return nullptr;
    auto view = vc->view();
    auto super = view->superview();
    if (!super) return nullptr;
    const auto& siblings = super->subviews();
    bool above = false;
    for (const auto& v : siblings) {
        if (v == view) {
            above = true;
            continue;
        }
        if (!above || v->isHidden()) continue;
        if (auto label = firstLabel(v)) {
            json o;
            o["text"] = label->text();
            o["spinner"] = spinnerShowing(v);
            return o;
        }
    }
    return nullptr;
}

// null, {"kind": "slider", "value", "minimum", "maximum"} or {"kind": "switch", "on"}.
json controlOf(const std::shared_ptr<UITableViewCell>& cell) {
    auto control = ScreenReport::rowControl(cell);
    if (auto slider = std::dynamic_pointer_cast<UISlider>(control))
        return {{"kind", "slider"}, {"value", slider->value()}, {"minimum", slider->minimumValue()}, {"maximum", slider->maximumValue()}};
    if (auto flip = std::dynamic_pointer_cast<UISwitch>(control)) return {{"kind", "switch"}, {"on", flip->isOn()}};
    return nullptr;
}

json tableOf(const std::shared_ptr<UITableView>& table, json& index) {
    json sections = json::array();
    if (!table) return sections;
    auto visible = table->indexPathsForVisibleRows();
    auto selectedList = table->indexPathsForSelectedRows();
    auto isSelected = [&](long s, long r) {
        for (const auto& p : selectedList)
            if (p->section() == s && p->row() == r) return true;
        return false;
    };
    long n = table->numberOfSections();
    for (long s = 0; s < n; ++s) {
        json section;
        section["title"] = orNull(table->titleForHeaderInSection(s));
        json rows = json::array();
        long count = table->numberOfRowsInSection(s);
        for (long r = 0; r < count; ++r) {
            json row;
            std::shared_ptr<UITableViewCell> cell;
            for (const auto& p : visible)
                if (p->section() == s && p->row() == r) cell = table->cellForRowAtIndexPath(p);
            row["visible"] = cell != nullptr;
            row["selected"] = isSelected(s, r);
            if (cell) {
                row["text"] = cell->textLabel()->text();
                row["detail"] = cell->detailTextLabel() ? json(cell->detailTextLabel()->text()) : json(nullptr);
                auto badged = std::dynamic_pointer_cast<BadgedTableViewCell>(cell);
                row["badge"] = badged ? orNull(badged->badgeText()) : json(nullptr);
                row["accessory"] = accessoryName(cell);
                row["image"] = imageOf(cell->imageView()->image());
                row["contentImage"] = contentImageOf(cell);
                row["height"] = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(r, s)).size.height;
                row["editing"] = table->isEditing() ? editingName(cell->editingStyle()) : json(nullptr);
                row["control"] = controlOf(cell);
            }
            rows.push_back(row);
        }
        section["rows"] = rows;
        sections.push_back(section);
    }
    auto titles = table->sectionIndexTitles();
    index = titles ? json(*titles) : json(nullptr);
    return sections;
}

json recordOf(const std::map<std::string, std::string>& records, const std::string& name, json fallback) {
    auto it = records.find(name);
    if (it == records.end()) return fallback;
    auto parsed = json::parse(it->second, nullptr, false);
    return parsed.is_discarded() ? json(it->second) : parsed;
}
}  // namespace

std::shared_ptr<UIWindow> ScreenReport::window() {
    if (auto key = UIWindow::keyWindow()) return key;
    auto all = UIWindow::windows();
    return all.empty() ? nullptr : all.front();
}

void ScreenReport::display() {
    if (auto w = window()) w->layoutIfNeeded();
}

std::shared_ptr<UITabBarController> ScreenReport::tabBarController() {
    auto w = window();
    return w ? findTab(w->rootViewController()) : nullptr;
}

std::shared_ptr<UIViewController> ScreenReport::screenController() {
    auto w = window();
    auto vc = w ? w->rootViewController() : nullptr;
    // A popover's content is on top of the screen.
    auto popovers = UIPopoverController::visiblePopovers();
    if (!popovers.empty()) vc = popovers.back()->contentViewController();
    while (vc) {
        if (auto presented = vc->presentedViewController()) vc = presented;
        else if (auto tab = std::dynamic_pointer_cast<UITabBarController>(vc); tab && tab->selectedViewController())
            vc = tab->selectedViewController();
        else if (auto nav = std::dynamic_pointer_cast<UINavigationController>(vc); nav && nav->topViewController())
            vc = nav->topViewController();
        else if (!std::dynamic_pointer_cast<UITabBarController>(vc) && !std::dynamic_pointer_cast<UINavigationController>(vc) &&
                 !vc->childViewControllers().empty())
            vc = vc->childViewControllers().front();
        else
            break;
    }
    return vc;
}

std::shared_ptr<UINavigationController> ScreenReport::screenNavigationController() {
    auto vc = screenController();
    return vc ? vc->navigationController() : nullptr;
}

std::shared_ptr<UITableView> ScreenReport::screenTable() {
    auto vc = screenController();
    if (!vc || !vc->isViewLoaded()) return nullptr;
    if (auto tvc = std::dynamic_pointer_cast<UITableViewController>(vc)) return tvc->tableView();
    return firstTable(vc->view());
}

std::shared_ptr<NSIndexPath> ScreenReport::fieldPlace(const std::shared_ptr<UITextField>& field,
                                                      const std::shared_ptr<UITableView>& table) {
    auto cell = table ? cellHolding(field) : nullptr;
    return cell ? table->indexPathForCell(cell.get()) : nullptr;
}

std::vector<std::shared_ptr<UITextField>> ScreenReport::screenFields() {
    std::vector<std::shared_ptr<UITextField>> out;
    auto vc = screenController();
    if (vc && vc->isViewLoaded()) collectFields(vc->view(), out);
    // Fields outside the table first, in the order of the views; then those in rows, in the
    // order of their rows.
    auto table = screenTable();
    std::vector<std::pair<std::shared_ptr<NSIndexPath>, std::shared_ptr<UITextField>>> placed;
    for (const auto& field : out) placed.emplace_back(fieldPlace(field, table), field);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        if (!a.first || !b.first) return !a.first && b.first;
        return std::pair(a.first->section(), a.first->row()) < std::pair(b.first->section(), b.first->row());
    });
    out.clear();
    for (const auto& [place, field] : placed) out.push_back(field);
    return out;
}

std::shared_ptr<UIControl> ScreenReport::rowControl(const std::shared_ptr<UITableViewCell>& cell) {
    if (!cell) return nullptr;
    std::vector<std::shared_ptr<UIView>> pending{cell};
    while (!pending.empty()) {
        auto view = pending.front();
        pending.erase(pending.begin());
        if (std::dynamic_pointer_cast<UISlider>(view) || std::dynamic_pointer_cast<UISwitch>(view))
            return std::static_pointer_cast<UIControl>(view);
        pending.insert(pending.end(), view->subviews().begin(), view->subviews().end());
    }
    return nullptr;
}

std::string ScreenReport::json() {
    nlohmann::json screen;
    auto app = UIApplication::sharedApplication();

    auto tab = tabBarController();
    if (tab) {
        nlohmann::json tabs;
        tabs["selected"] = tab->selectedIndex();
        tabs["translucent"] = tab->tabBar()->isTranslucent();
        nlohmann::json items = nlohmann::json::array();
        for (const auto& vc : tab->viewControllers()) {
            auto item = vc->tabBarItem();
            nlohmann::json i;
            i["title"] = item->title();
            i["badge"] = item->badgeValue() ? nlohmann::json(*item->badgeValue()) : nlohmann::json(nullptr);
            i["image"] = imageOf(item->image());
            i["selectedImage"] = imageOf(item->selectedImage());
            items.push_back(i);
        }
        tabs["items"] = items;
        screen["tabs"] = tabs;
    } else {
        screen["tabs"] = nullptr;
    }

    // The built-in player full screen covers the whole screen, like a modal presentation.
    auto movie = MPMoviePlayerController::fullscreenPlayer();
    auto vc = movie ? nullptr : screenController();
    screen["controller"] = movie ? nlohmann::json(movie->className()) : vc ? nlohmann::json(vc->className()) : nlohmann::json(nullptr);
    auto navController = vc ? vc->navigationController() : nullptr;
    if (vc && navController) {
        auto item = vc->navigationItem();
        const auto& stack = navController->viewControllers();
        nlohmann::json nav;
        nav["title"] = item->title();
        nav["depth"] = stack.size();
        bool back = stack.size() > 1 && !item->hidesBackButton() && !item->leftBarButtonItem();
        nav["back"] = back;
        nav["backTitle"] = back ? nlohmann::json(stack[stack.size() - 2]->navigationItem()->title()) : nlohmann::json(nullptr);
        nav["left"] = buttonOf(item->leftBarButtonItem());
        nav["right"] = buttonOf(item->rightBarButtonItem());
        screen["nav"] = nav;
    } else {
        screen["nav"] = nullptr;
    }

    auto table = movie ? nullptr : screenTable();
    nlohmann::json index = nullptr;
    if (table) {
        auto header = table->tableHeaderView();
        auto label = std::dynamic_pointer_cast<UILabel>(header);
        screen["header"] = label ? nlohmann::json(label->text()) : nlohmann::json(nullptr);
        screen["editing"] = table->isEditing();
        screen["sections"] = tableOf(table, index);
    } else {
        screen["header"] = nullptr;
        screen["editing"] = false;
        screen["sections"] = nlohmann::json::array();
    }
    screen["index"] = index;
    screen["overlay"] = overlayOf(vc);

    nlohmann::json fields = nlohmann::json::array();
    for (const auto& field : movie ? std::vector<std::shared_ptr<UITextField>>() : screenFields()) {
        nlohmann::json f;
        f["text"] = field->text();
        f["placeholder"] = orNull(field->placeholder());
        f["tag"] = field->tag();
        f["enabled"] = field->isEnabled();
        f["editing"] = field->isEditing();
        f["keyboard"] = keyboardName(field->keyboardType());
        auto place = fieldPlace(field, table);
        f["section"] = place ? nlohmann::json(place->section()) : nlohmann::json(nullptr);
        f["row"] = place ? nlohmann::json(place->row()) : nlohmann::json(nullptr);
        fields.push_back(f);
    }
    screen["fields"] = fields;

    nlohmann::json alerts = nlohmann::json::array();
    for (const auto& alert : UIAlertView::visibleAlerts()) {
        nlohmann::json a;
        a["tag"] = alert->tag();
        a["title"] = alert->title();
        a["message"] = alert->message();
        a["buttons"] = alert->buttonTitles();
        a["cancel"] = alert->cancelButtonIndex();
        alerts.push_back(a);
    }
    screen["alerts"] = alerts;
    if (auto sheet = UIActionSheet::visibleSheet()) {
        nlohmann::json s;
        s["tag"] = sheet->tag();
        s["title"] = sheet->title();
        s["buttons"] = sheet->buttonTitles();
        s["cancel"] = sheet->cancelButtonIndex();
        s["destructive"] = sheet->destructiveButtonIndex();
        s["owner"] = orNull(sheet->owner());
        s["popover"] = sheet->isPopover();
        screen["sheet"] = s;
    } else {
        screen["sheet"] = nullptr;
    }

    auto w = window();
    auto modal = w ? w->topmostPresentedController() : nullptr;
    auto popovers = UIPopoverController::visiblePopovers();
    auto popover = popovers.empty() ? nullptr : popovers.back();
    if (popover && !movie) {
        auto content = popover->contentViewController();
        auto rect = popover->presentedRect();
        screen["modal"] = {{"class", content->className()},
                           {"title", content->title()},
                           {"popover",
                            {{"rect", {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}},
                             {"arrows", popover->permittedArrowDirections()}}}};
    } else if (movie) {
        auto url = movie->contentURL();
        screen["modal"] = {{"class", movie->className()}, {"title", url ? NSString::lastPathComponent(url->path()) : ""}};
    } else if (modal && modal != w->rootViewController()) {
        nlohmann::json m;
        m["class"] = modal->className();
        m["title"] = modal->title();
        // A stand-in that presents a controller of its own adds its record ("modal:NAME").
        for (const auto& [name, text] : ScreenRecords::snapshot())
            if (name.rfind("modal:", 0) == 0) {
                auto record = recordOf({{name, text}}, name, nullptr);
                if (!record.is_null()) m[name.substr(6)] = record;
            }
        screen["modal"] = m;
    } else {
        screen["modal"] = nullptr;
    }

    auto records = ScreenRecords::snapshot();
    screen["launched"] = recordOf(records, "launched", nlohmann::json::array());
    screen["opened"] = app->openedURLs();
    screen["mails"] = recordOf(records, "mails", nlohmann::json::array());
    screen["playback"] = recordOf(records, "playback", nullptr);
    auto pasted = UIPasteboard::generalPasteboard()->string();
    screen["pasteboard"] = pasted ? nlohmann::json(*pasted) : nlohmann::json(nullptr);
    nlohmann::json documents = nlohmann::json::array();
    for (const auto& handed : UIDocumentInteractionController::handedDocuments())
        documents.push_back({{"app", handed.app}, {"name", handed.name}, {"file", handed.file}});
    screen["documents"] = documents;
    for (const auto& [name, text] : records)
        if (!screen.contains(name) && name.rfind("modal:", 0) != 0) screen[name] = recordOf(records, name, nullptr);
    // A name from the file system need not be UTF-8: its bad bytes show as U+FFFD.
    return screen.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
