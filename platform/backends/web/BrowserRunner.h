#pragma once

#include "platform/backends/Runner.h"

namespace platform {

// Runs the application in a browser page: the canvas follows the page's size and pixel ratio, the
// browser drives the frame loop, the page's visibility sends the app to the background and back,
// and the writable folder lives in the browser's IndexedDB. Returns at once; the page keeps running.
int runBrowser(Application& app, const RunOptions& options);

} // namespace platform
