#include "ImagePickerPhotoList.h"

#include "DCIMPhotos.h"
#include "NSString.h"
#include "UIBarButtonItem.h"
#include "UIImage.h"
#include "UIImagePickerController.h"
#include "UIImageView.h"
#include "UILabel.h"
#include "UINavigationItem.h"

void ImagePickerPhotoList::viewDidLoad() {
    UITableViewController::viewDidLoad();
    setTitle("Photos");
    photos_ = DCIMPhotos::photoPaths();
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::initWithTitleStyleTargetAction("Cancel", UIBarButtonItemStylePlain, shared_from_this(), "cancel"));
}

std::shared_ptr<UITableViewCell> ImagePickerPhotoList::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                      const std::shared_ptr<NSIndexPath>& indexPath) {
    auto cell = table->dequeueReusableCellWithIdentifier("Photo");
    if (!cell) cell = UITableViewCell::make(UITableViewCellStyleDefault, "Photo");
    size_t row = static_cast<size_t>(indexPath->row());
    if (row < photos_.size()) {
        cell->textLabel()->setText(NSString::lastPathComponent(photos_[row]));
        cell->imageView()->setImage(UIImage::imageWithContentsOfFile(photos_[row]));
    }
    return cell;
}

void ImagePickerPhotoList::tableViewDidSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) {
    size_t row = static_cast<size_t>(indexPath->row());
    auto picker = picker_.lock();
    if (picker && row < photos_.size()) picker->pickPhotoAtPath(photos_[row]);
}

const NSObject::MethodTable* ImagePickerPhotoList::methodTable() const {
    static MethodTable table{nullptr, {{"cancel", [](NSObject* self, id) {
                                            if (auto picker = static_cast<ImagePickerPhotoList*>(self)->picker_.lock())
                                                picker->cancel();
                                            return id();
                                        }}}};
    return &table;
}
