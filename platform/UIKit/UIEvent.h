/*
 * An immutable pair of event type and subtype, set at construction and read back by whoever
 * handles the event. The remote-control subtypes run from 100 to 105, apart from the motion
 * subtype at 1.
 */
#pragma once
// An event: its type and subtype (remote-control events: play, pause, toggle, ...).
#include "NSObject.h"

enum UIEventType : long { UIEventTypeTouches = 0, UIEventTypeMotion = 1, UIEventTypeRemoteControl = 2 };

enum UIEventSubtype : long {
    UIEventSubtypeNone = 0,
    UIEventSubtypeMotionShake = 1,
    UIEventSubtypeRemoteControlPlay = 100,
    UIEventSubtypeRemoteControlPause = 101,
    UIEventSubtypeRemoteControlStop = 102,
    UIEventSubtypeRemoteControlTogglePlayPause = 103,
    UIEventSubtypeRemoteControlNextTrack = 104,
    UIEventSubtypeRemoteControlPreviousTrack = 105,
};

class UIEvent : public NSObject {
public:
    // The pair is stored unchecked: a touch type with a remote-control subtype is accepted, so the
    // caller must pass a subtype that belongs to the type.
    UIEvent(UIEventType type, UIEventSubtype subtype) : type_(type), subtype_(subtype) {}
    static std::shared_ptr<UIEvent> make(UIEventType type, UIEventSubtype subtype) { return std::make_shared<UIEvent>(type, subtype); }
    UIEventType type() const { return type_; }
    UIEventSubtype subtype() const { return subtype_; }
    std::string className() const override { return "UIEvent"; }

private:
    UIEventType type_;
    UIEventSubtype subtype_;
};
