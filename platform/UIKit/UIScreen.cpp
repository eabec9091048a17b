#include "UIScreen.h"

#include "NSNumber.h"

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
    static auto screen = std::make_shared<UIScreen>();
    return screen;
}

const NSObject::MethodTable* UIScreen::methodTable() const {
    static MethodTable table{
        nullptr, {{"scale", [](NSObject* self, id) -> id { return NSNumber::make(static_cast<UIScreen*>(self)->scale()); }}}};
    return &table;
}
