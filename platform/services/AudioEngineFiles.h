#pragma once

#include <string>

namespace platform::audio {

// Full path of a sound asset, recording the name as opened; "" after reporting it missing.
// Safe from any thread: reports made off the main thread are handed to the main thread.
std::string resolveSoundFile(const std::string& name);

// True on the thread that started the process.
bool onMainThread();

// Clamps a volume to 0..1 (NaN counts as 0).
float clampVolume(float v);

} // namespace platform::audio
