#pragma once
// The players of the process in the order they were made (audio players and built-in movie
// players alike), held weakly: readers of the screen ask for the newest one still alive.
#include <memory>
#include <mutex>
#include <vector>

#include "NSObject.h"

class PlayerRegistry {
public:
    static void add(const std::shared_ptr<NSObject>& player);
    // The player made last that still exists; nil when none does.
    static std::shared_ptr<NSObject> newest();
};
