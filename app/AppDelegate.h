#pragma once

#include "platform/backends/Runner.h"
#include "platform/core/Application.h"

// The game's answers to the platform's launch and lifecycle events.
class AppDelegate : public platform::Application {
public:
    // A run with the default options (tests).
    AppDelegate() = default;
    // A run as the command line asked for it: the seed, the level and the board reach the game from here.
    explicit AppDelegate(platform::RunOptions options) : options_(std::move(options)) {}

    // Sets the frame rate, registers the host entry points and shows the first scene.
    bool applicationDidFinishLaunching() override;
    // Counts the ads ticker, stops the frame loop, pauses the music and saves.
    void applicationDidEnterBackground() override;
    // Restarts the ads ticker and the frame loop; the music waits for the host's resume call.
    void applicationWillEnterForeground() override;
    // Quitting ends the app's life: it saves as going to the background does, unless it is
    // there already; the status is 1 when the progress did not reach the disk.
    int applicationWillTerminate(bool inBackground) override;

private:
    platform::RunOptions options_;
};
