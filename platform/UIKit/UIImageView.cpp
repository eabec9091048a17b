#include "UIImageView.h"

std::shared_ptr<UIImageView> UIImageView::imageViewWithImage(const std::shared_ptr<UIImage>& image) {
    CGSize s = image ? image->size() : CGSize{};
    auto view = make(CGRectMake(0, 0, s.width, s.height));
    view->setImage(image);
    return view;
}
