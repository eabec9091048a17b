/*
 * Moves text fields in and out of editing, with at most one recorded as the current field, and
 * applies the user's typing. Typing first makes the field first responder, which makes the field
 * edited before it resign. The delegate can refuse the start, the end, the text change and the
 * return key's action.
 */
#include "UITextField.h"

#include "NSNotificationCenter.h"

namespace {
std::weak_ptr<UITextField>& current() {
    // Held weakly, so being the current field does not keep a field alive.
    static std::weak_ptr<UITextField> field;
    return field;
}
}  // namespace

UITextField::~UITextField() = default;

std::shared_ptr<UITextField> UITextField::firstResponder() { return current().lock(); }

bool UITextField::becomeFirstResponder() {
    if (editing_) return true;
    if (!isEnabled()) return false;
    auto self = std::static_pointer_cast<UITextField>(shared_from_this());
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(this)) return false;
    // The other field resigns only after this one's delegate has agreed; if it refuses, this
    // field's state is still untouched.
    if (auto other = current().lock(); other && other != self && !other->resignFirstResponder()) return false;
    // Both records are updated before the delegate and the actions run, so they already see the
    // field as editing.
    editing_ = true;
    current() = self;
    if (auto d = delegate()) d->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!editing_) return true;
    // Keeps the field alive to the end of the call, even if a callback drops the last outside
    // reference.
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(this)) return false;
    editing_ = false;
    if (current().lock().get() == this) current().reset();
    if (auto d = delegate()) d->textFieldDidEndEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    return true;
}

std::string UITextField::typeText(const std::string& text) {
    if (!isEnabled()) return "the field is disabled";
    auto self = shared_from_this();
    if (!becomeFirstResponder()) return "the field does not take the keyboard";
    // The range covers the whole old text, counted in bytes: replacing "abc" passes 0 and 3. A
    // refusal still answers "", because the typing itself took place.
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRangeReplacementString(this, 0, text_.size(), text))
        return "";
    // Typing the same text again sends no action and no notification, though the delegate has been
    // asked.
    if (text_ == text) return "";
    text_ = text;
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidChangeNotification, self);
    return "";
}

std::string UITextField::pressReturn() {
    if (!editing_) return "the field is not being edited";
    auto self = shared_from_this();
    bool proceed = true;
    if (auto d = delegate()) proceed = d->textFieldShouldReturn(this);
    // Nothing here ends editing; a delegate or action that wants the keyboard gone must resign the
    // field.
    if (proceed) sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    return "";
}
