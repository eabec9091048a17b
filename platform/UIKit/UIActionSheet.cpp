/*
 * Builds action sheets and tracks the one on screen. A sheet gets its buttons first, is then
 * shown, which makes it the current sheet, and leaves when it is dismissed with a button index
 * that is passed on to its delegate. The current sheet is process-wide state guarded by one mutex,
 * and showing a new sheet takes the place of the old one.
 */
#include "UIActionSheet.h"

#include <mutex>

#include "DispatchQueue.h"
#include "NSLog.h"
#include "NSThread.h"
#include "UIDevice.h"

namespace {
std::mutex sheetMutex;
// A strong reference: a shown sheet lives on without any other owner until it is dismissed or
// replaced.
std::shared_ptr<UIActionSheet> shownSheet;
}  // namespace

std::shared_ptr<UIActionSheet> UIActionSheet::make(const std::string& title, const std::shared_ptr<UIActionSheetDelegate>& delegate) {
    auto sheet = std::make_shared<UIActionSheet>();
    sheet->title_ = title;
    sheet->delegate_ = delegate;
    return sheet;
}

std::shared_ptr<UIActionSheet> UIActionSheet::make(const std::string& title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
                                                   const std::string& cancelButtonTitle,
                                                   const std::string& destructiveButtonTitle,
                                                   const std::vector<std::string>& otherButtonTitles) {
    auto sheet = make(title, delegate);
    // The index fields take what adding the button returns. Destructive "Delete", others "Copy"
    // and "Move", cancel "Cancel" give 0 for destructive and 3 for cancel; with an empty title the
    // index stays -1.
    if (!destructiveButtonTitle.empty()) sheet->destructiveIndex_ = sheet->addButtonWithTitle(destructiveButtonTitle);
    for (const auto& other : otherButtonTitles) sheet->addButtonWithTitle(other);
    if (!cancelButtonTitle.empty()) sheet->cancelIndex_ = sheet->addButtonWithTitle(cancelButtonTitle);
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
    auto self = std::static_pointer_cast<UIActionSheet>(shared_from_this());
    if (!NSThread::isMainThread()) {
        // Screens change on the main thread only: the sheet is shown from there.
        NSLog("UIActionSheet shown off the main thread: %@", title_);
        DispatchQueue::main()->async([self, view] { self->showInView(view); });
        return;
    }
    std::lock_guard<std::mutex> lock(sheetMutex);
    // The replaced sheet just stops being visible; its delegate hears nothing.
    if (shownSheet && shownSheet != self) shownSheet->visible_ = false;   // one sheet at a time
    host_ = view;
    visible_ = true;
    popover_ = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
    shownSheet = self;
}

void UIActionSheet::dismissWithClickedButtonIndex(long index, bool) {
    // Holds the sheet through the callbacks, which receive a raw pointer, since the reset below
    // may drop the last other reference.
    auto self = std::static_pointer_cast<UIActionSheet>(shared_from_this());
    {
        std::lock_guard<std::mutex> lock(sheetMutex);
        if (shownSheet == self) shownSheet.reset();
        visible_ = false;
    }
    // The mutex is released by now, so a callback may show another sheet without deadlocking.
    if (auto d = delegate()) {
        d->actionSheetClickedButtonAtIndex(this, index);
        d->actionSheetWillDismissWithButtonIndex(this, index);
        d->actionSheetDidDismissWithButtonIndex(this, index);
    }
}

std::shared_ptr<UIActionSheet> UIActionSheet::visibleSheet() {
    std::lock_guard<std::mutex> lock(sheetMutex);
    return shownSheet;
}

void UIActionSheet::dismissAllForTesting() {
    std::lock_guard<std::mutex> lock(sheetMutex);
    if (shownSheet) shownSheet->visible_ = false;
    shownSheet.reset();
}
