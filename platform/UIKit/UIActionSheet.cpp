#include "UIActionSheet.h"

#include <mutex>

#include "NSLog.h"
#include "NSThread.h"

namespace {
std::mutex sheetMutex;
std::shared_ptr<UIActionSheet> shownSheet;
}  // namespace

std::shared_ptr<UIActionSheet> UIActionSheet::make(const std::string& title, const std::shared_ptr<UIActionSheetDelegate>& delegate) {
    auto sheet = std::make_shared<UIActionSheet>();
    sheet->title_ = title;
    sheet->delegate_ = delegate;
    return sheet;
}

long UIActionSheet::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<long>(buttons_.size()) - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(long index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<size_t>(index)] : "";
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
    if (!NSThread::isMainThread()) NSLog("UIActionSheet shown off the main thread: %@", title_);
    std::lock_guard<std::mutex> lock(sheetMutex);
    host_ = view;
    visible_ = true;
    shownSheet = std::static_pointer_cast<UIActionSheet>(shared_from_this());
}

void UIActionSheet::dismissWithClickedButtonIndex(long index, bool) {
    auto self = std::static_pointer_cast<UIActionSheet>(shared_from_this());
    {
        std::lock_guard<std::mutex> lock(sheetMutex);
        if (shownSheet == self) shownSheet.reset();
        visible_ = false;
    }
    if (auto d = delegate()) {
        d->actionSheetClickedButtonAtIndex(this, index);
        d->actionSheetDidDismissWithButtonIndex(this, index);
    }
}

std::shared_ptr<UIActionSheet> UIActionSheet::visibleSheet() {
    std::lock_guard<std::mutex> lock(sheetMutex);
    return shownSheet;
}
