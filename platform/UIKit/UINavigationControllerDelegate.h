#pragma once

// What a navigation controller tells its delegate; every method is optional, and none is
// sent yet. Picker delegates adopt it, as the platform asks of them.
class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
};
