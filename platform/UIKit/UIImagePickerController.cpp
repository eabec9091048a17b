#include "UIImagePickerController.h"

#include "DCIMPhotos.h"
#include "ImagePickerPhotoList.h"
#include "NSDictionary.h"
#include "NSString.h"
#include "NSURL.h"
#include "UIImage.h"
#include "UIPopoverController.h"

void UIImagePickerControllerDelegate::imagePickerControllerDidCancel(UIImagePickerController* picker) {
    if (picker) picker->dismissShown();
}

std::shared_ptr<UIImagePickerController> UIImagePickerController::make() {
    auto picker = std::make_shared<UIImagePickerController>();
    picker->init();
    return picker;
}

void UIImagePickerController::init() {
    UINavigationController::init();
    setTitle("Photos");
    auto list = std::make_shared<ImagePickerPhotoList>(self<UIImagePickerController>());
    list->init();
    initWithRootViewController(list);
}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
    return type == UIImagePickerControllerSourceTypePhotoLibrary || type == UIImagePickerControllerSourceTypeSavedPhotosAlbum;
}

void UIImagePickerController::pickPhotoAtPath(const std::string& photoPath) {
    auto info = NSDictionary::make();
    info->setObject(NSURL::URLWithString(DCIMPhotos::assetURLText(photoPath)), UIImagePickerControllerReferenceURL);
    info->setObject(UIImage::imageWithContentsOfFile(photoPath), UIImagePickerControllerOriginalImage);
    info->setObject(NSStr("public.image"), UIImagePickerControllerMediaType);
    if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
}

void UIImagePickerController::cancel() {
    if (auto d = delegate()) d->imagePickerControllerDidCancel(this);
    else dismissShown();
}

void UIImagePickerController::dismissShown() {
    if (auto popover = UIPopoverController::popoverShowing(this)) popover->dismissPopoverAnimated(true);
    else dismissViewControllerAnimatedCompletion(true);
}
