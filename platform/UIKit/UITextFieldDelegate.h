#pragma once
#include <string>

class UITextField;

// Every method is optional.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField*) { return true; }
    virtual void textFieldDidBeginEditing(UITextField*) {}
    virtual bool textFieldShouldEndEditing(UITextField*) { return true; }
    virtual void textFieldDidEndEditing(UITextField*) {}
    // The whole text is replaced by the replacement (the stand-in's one change per typing).
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField*, size_t, size_t, const std::string&) {
        return true;
    }
    virtual bool textFieldShouldClear(UITextField*) { return true; }
    virtual bool textFieldShouldReturn(UITextField*) { return true; }
};
