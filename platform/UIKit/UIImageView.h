#pragma once
// A view that shows an image.
#include "UIImage.h"
#include "UIView.h"

class UIImageView : public UIView {
public:
    using UIView::UIView;
    static std::shared_ptr<UIImageView> make(CGRect frame = CGRectZero) { return std::make_shared<UIImageView>(frame); }
    // A view the size of the image.
    static std::shared_ptr<UIImageView> imageViewWithImage(const std::shared_ptr<UIImage>& image);

    std::shared_ptr<UIImage> image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    CGSize sizeThatFits(CGSize) const override { return image_ ? image_->size() : CGSize{}; }

    std::string className() const override { return "UIImageView"; }

private:
    std::shared_ptr<UIImage> image_;
};
