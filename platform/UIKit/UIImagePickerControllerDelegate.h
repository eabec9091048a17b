#pragma once
// What an image picker tells its delegate.
#include <memory>

class NSDictionary;
class UIImagePickerController;

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    // info: UIImagePickerControllerReferenceURL (the asset URL), UIImagePickerControllerOriginalImage,
    // UIImagePickerControllerMediaType ("public.image"). The delegate dismisses the picker.
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                                    const std::shared_ptr<NSDictionary>& info) = 0;
    // The user cancelled. A delegate without a cancel method of its own leaves this one: the
    // picker dismisses itself, as the platform does.
    virtual void imagePickerControllerDidCancel(UIImagePickerController* picker);
};
