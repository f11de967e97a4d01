#pragma once

namespace platform {

// The game's entry points called by the back end: launch and the lifecycle events.
class Application {
public:
    virtual ~Application() = default;
    // Called once the window (or headless screen) exists; builds the first scene. False quits.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app goes to the background (window minimised or focus lost, or scripted headless).
    virtual void applicationDidEnterBackground() {}
    // The app returns to the foreground.
    virtual void applicationWillEnterForeground() {}
    // The run ends (window closed, the game quit, time limit, SIGINT or SIGTERM); inBackground
    // tells whether the app was in the background then. Returns the process's exit status.
    virtual int applicationWillTerminate(bool inBackground) { return 0; }
};

} // namespace platform
