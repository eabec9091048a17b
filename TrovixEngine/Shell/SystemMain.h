#pragma once
// The program's entry into the system: its classes made known, then the application main loop
// with AppDelegate, named by its class name, as the application's delegate.
class SystemMain {
public:
    // Loads the audio build's hooks and registers "AppDelegate" with the class registry (once;
    // later calls do nothing). The scripted driver and the tests need no more than this.
    static void load();
    // load(), then UIApplicationMain with the process arguments, the default application class
    // and "AppDelegate"; answers the main loop's result.
    static int main(int argc, char** argv);

    static constexpr const char* kDelegateClassName = "AppDelegate";
};
