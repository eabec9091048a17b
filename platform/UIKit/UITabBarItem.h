#pragma once
// A tab's item: title, image, selected image and badge (no value: no badge).
#include <optional>
#include <string>

#include "UIImage.h"

class UITabBarItem : public NSObject {
public:
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    std::shared_ptr<UIImage> image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    std::shared_ptr<UIImage> selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::shared_ptr<UIImage> image) { selectedImage_ = std::move(image); }
    const std::optional<std::string>& badgeValue() const { return badge_; }
    void setBadgeValue(std::optional<std::string> badge) { badge_ = std::move(badge); }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    std::string className() const override { return "UITabBarItem"; }

private:
    std::string title_;
    std::shared_ptr<UIImage> image_, selectedImage_;
    std::optional<std::string> badge_;
    long tag_ = 0;
    bool enabled_ = true;
};
