#pragma once
#include "NSObject.h"

class UIResponder : public NSObject {
public:
    virtual bool canBecomeFirstResponder() { return false; }
    virtual bool becomeFirstResponder() { return canBecomeFirstResponder(); }
    virtual bool resignFirstResponder() { return true; }
    std::string className() const override { return "UIResponder"; }
};
