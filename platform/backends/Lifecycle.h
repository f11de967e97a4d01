#pragma once

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace platform {

// Delivers lifecycle changes to the application once per change of state.
class Lifecycle {
public:
    explicit Lifecycle(Application& app) : app_(app) {}
    // The app goes to the background (a no-op when it is there already).
    void background() {
        if (inBackground_) return;
        inBackground_ = true;
        log::print("entering background");
        app_.applicationDidEnterBackground();
    }
    // The app returns to the foreground (a no-op when it is there already).
    void foreground() {
        if (!inBackground_) return;
        inBackground_ = false;
        log::print("returning to foreground");
        app_.applicationWillEnterForeground();
    }
    // Either of the two.
    void set(bool inBackground) {
        if (inBackground)
            background();
        else
            foreground();
    }
    bool inBackground() const { return inBackground_; }
    // The end of the run, told to the application once; its exit status.
    int terminate() {
        log::print("quitting");
        return app_.applicationWillTerminate(inBackground_);
    }

private:
    Application& app_;
    bool inBackground_ = false;
};

} // namespace platform
