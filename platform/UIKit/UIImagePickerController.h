#pragma once
// The image picker, photo-library source: a navigation stack whose one screen, "Photos", lists
// the photos of the camera roll (DCIMPhotos), a row each with its file name and the photo, and
// a "Cancel" button on the right. A tap hands the photo to the delegate; presented modally.
#include <memory>
#include <string>

#include "UIImagePickerControllerDelegate.h"
#include "UINavigationController.h"

enum UIImagePickerControllerSourceType : long {
    UIImagePickerControllerSourceTypePhotoLibrary = 0,
    UIImagePickerControllerSourceTypeCamera = 1,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

inline const char* const UIImagePickerControllerReferenceURL = "UIImagePickerControllerReferenceURL";
inline const char* const UIImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";
inline const char* const UIImagePickerControllerMediaType = "UIImagePickerControllerMediaType";

class UIImagePickerController : public UINavigationController {
public:
    static std::shared_ptr<UIImagePickerController> make();
    void init() override;
    // The photo library and the saved photos album; the device has no camera.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);

    UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
    void setSourceType(UIImagePickerControllerSourceType type) { sourceType_ = type; }
    std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate) { delegate_ = delegate; }

    // The list's row R was tapped, or its Cancel button.
    void pickPhotoAtPath(const std::string& photoPath);
    void cancel();
    // Takes the picker off screen: its popover, else its modal presentation.
    void dismissShown();

    std::string className() const override { return "UIImagePickerController"; }

private:
    UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceTypePhotoLibrary;
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
};
