#pragma once
// The audio build: loading it adds its hooks (the methods its categories give the engine's
// classes) to those classes' method tables. Called once at start-up, before any screen exists.
class AudioBuild {
public:
    static void load();
};
