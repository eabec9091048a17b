/*
 * Holds a text field's content, look and keyboard settings, and declares the calls that stand for
 * the user's typing. Most setters just store a value for others to read. Editing state changes
 * through becomeFirstResponder and resignFirstResponder, and typeText goes through the first of
 * these before it changes the text. Text set by code takes a quieter path than typed text: it
 * reaches neither the delegate nor the listeners.
 */
#pragma once
// Text fields: text, font, colours, alignment, keyboard settings, clear button, delegate, and
// the first responder. Typing (from the screen) replaces the text, tells the delegate, sends
// the editing-changed actions and posts UITextFieldTextDidChangeNotification.
#include <string>

#include "UIControl.h"
#include "UIFont.h"
#include "UILabel.h"
#include "UITextFieldDelegate.h"

// Posted by typeText with the field as the object, after the editing-changed actions, so an
// observer can tell which field changed.
inline const char* const UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

// The numbers are the platform's own, which is why they have gaps; keep them when adding a key.
enum UIReturnKeyType : long { UIReturnKeyDefault = 0, UIReturnKeyGo = 1, UIReturnKeyNext = 4, UIReturnKeyDone = 9 };
// The gaps here also follow the platform's numbering.
enum UIKeyboardType : long { UIKeyboardTypeDefault = 0, UIKeyboardTypeNumbersAndPunctuation = 2, UIKeyboardTypeNumberPad = 4 };
// Default is a separate value from No and Yes: it leaves the choice open.
enum UITextAutocorrectionType : long {
    UITextAutocorrectionTypeDefault = 0,
    UITextAutocorrectionTypeNo = 1,
    UITextAutocorrectionTypeYes = 2,
};
enum UITextAutocapitalizationType : long {
    UITextAutocapitalizationTypeNone = 0,
    UITextAutocapitalizationTypeWords = 1,
    UITextAutocapitalizationTypeSentences = 2,
};
// The modes depend on whether the field is being edited, which isEditing tells.
enum UITextFieldViewMode : long {
    UITextFieldViewModeNever = 0,
    UITextFieldViewModeWhileEditing = 1,
    UITextFieldViewModeUnlessEditing = 2,
    UITextFieldViewModeAlways = 3,
};
// 2 is skipped, as the platform gives it to a style not offered here.
enum UITextBorderStyle : long { UITextBorderStyleNone = 0, UITextBorderStyleLine = 1, UITextBorderStyleRoundedRect = 3 };

// A control, so it is enabled, disabled and given actions as other controls are. It must be owned
// by a shared pointer, as make does, because the editing methods call shared_from_this.
class UITextField : public UIControl {
public:
    using UIControl::UIControl;
    static std::shared_ptr<UITextField> make(CGRect frame = CGRectZero) { return std::make_shared<UITextField>(frame); }
    ~UITextField() override;

    const std::string& text() const { return text_; }
    // Stores the text only: no delegate call, action or notification. A delegate can therefore
    // call it while handling a change without starting another round.
    void setText(const std::string& text) { text_ = text; }
    const std::string& placeholder() const { return placeholder_; }
    // Like the other look and keyboard setters, this asks for no layout.
    void setPlaceholder(const std::string& text) { placeholder_ = text; }
    std::shared_ptr<UIFont> font() const { return font_; }
    void setFont(std::shared_ptr<UIFont> font) { font_ = std::move(font); }
    std::shared_ptr<UIColor> textColor() const { return textColor_; }
    void setTextColor(std::shared_ptr<UIColor> color) { textColor_ = std::move(color); }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style) { borderStyle_ = style; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjustsFontSize_ = on; }
    UIReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKey_ = type; }
    UIKeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(UIKeyboardType type) { keyboard_ = type; }
    UITextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(UITextAutocorrectionType type) { autocorrection_ = type; }
    UITextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(UITextAutocapitalizationType type) { autocapitalization_ = type; }
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode mode) { clearButtonMode_ = mode; }
    // Not retained.
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& delegate) { delegate_ = delegate; }
    // Null once the delegate is gone or if none was set, so callers test the result at each use.
    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }

    bool isEditing() const { return editing_; }
    // Looks at the enabled state alone; becomeFirstResponder can still fail if a delegate refuses
    // or the field edited before it will not resign.
    bool canBecomeFirstResponder() override { return isEnabled(); }
    // True also when the field is already editing, in which case nothing is sent again.
    bool becomeFirstResponder() override;
    // True also when the field was not editing; false only when the delegate refuses, and the
    // field then stays in editing.
    bool resignFirstResponder() override;
    // The same flag as isEditing: here, being first responder and being edited are one state.
    bool isFirstResponder() const { return editing_; }
    // The field that is being edited, if any.
    static std::shared_ptr<UITextField> firstResponder();

    // What the user's typing does. Answers "" when done, else why not.
    std::string typeText(const std::string& text);
    // The return key.
    std::string pressReturn();

    std::string className() const override { return "UITextField"; }

private:
    std::string text_, placeholder_;
    // A new field starts with a 17-point system font, so font() is not null unless a caller sets
    // it so.
    std::shared_ptr<UIFont> font_ = UIFont::systemFontOfSize(17);
    std::shared_ptr<UIColor> textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    UITextBorderStyle borderStyle_ = UITextBorderStyleNone;
    bool adjustsFontSize_ = false;
    UIReturnKeyType returnKey_ = UIReturnKeyDefault;
    UIKeyboardType keyboard_ = UIKeyboardTypeDefault;
    UITextAutocorrectionType autocorrection_ = UITextAutocorrectionTypeDefault;
    // The one keyboard setting here that does not start at its zero value: sentences are
    // capitalised unless told otherwise.
    UITextAutocapitalizationType autocapitalization_ = UITextAutocapitalizationTypeSentences;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewModeNever;
    std::weak_ptr<UITextFieldDelegate> delegate_;
    // Changed only by becomeFirstResponder and resignFirstResponder, which also keep the shared
    // current field in step; setting it elsewhere would let the two disagree.
    bool editing_ = false;
};
