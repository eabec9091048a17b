#pragma once
// The audio build's app record (entity "AudioApp").
#include "TrovixApp.h"

class AudioApp : public TrovixApp {
public:
    std::string className() const override { return "AudioApp"; }
};
