#pragma once
// The image picker's screen "Photos": one row per photo of the camera roll, read when the
// screen loads, and the "Cancel" button.
#include <string>
#include <vector>

#include "UITableViewController.h"

class UIImagePickerController;

class ImagePickerPhotoList : public UITableViewController {
public:
    explicit ImagePickerPhotoList(std::weak_ptr<UIImagePickerController> picker) : picker_(std::move(picker)) {}

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(UITableView*, long) override { return static_cast<long>(photos_.size()); }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table,
                                                                    const std::shared_ptr<NSIndexPath>& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* table, const std::shared_ptr<NSIndexPath>& indexPath) override;

    std::string className() const override { return "ImagePickerPhotoList"; }

protected:
    const MethodTable* methodTable() const override;

private:
    std::weak_ptr<UIImagePickerController> picker_;
    std::vector<std::string> photos_;
};
