#include "platform/services/AudioEngine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/services/AudioEngineFiles.h"
#include "platform/services/AudioEngineMixer.h"
#include "platform/services/AudioEngineSilent.h"
#include "platform/services/FileUtils.h"

namespace platform {

namespace {

// Captured while static objects are built, which happens on the process's first thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

// Never destroyed: nodes may reach the engine from their destructors while the process ends.
std::mutex& instanceMutex() {
    static auto* m = new std::mutex();
    return *m;
}
std::unique_ptr<AudioEngine>& instanceSlot() {
    static auto* engine = new std::unique_ptr<AudioEngine>();
    return *engine;
}
bool forceSilent = false;

// The dummy and disk drivers open but nobody hears them: mixing for them only costs time.
bool audioDriverIsSilent() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
}

} // namespace

namespace audio {

bool onMainThread() { return std::this_thread::get_id() == mainThreadId; }

std::string resolveSoundFile(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(name);
    // The file service is not thread-safe: a worker's notes are made on the main thread.
    if (onMainThread()) {
        if (full.empty())
            files->reportMissing(name);
        else
            files->noteOpened(name);
    } else {
        bool found = !full.empty();
        Director::getInstance()->runOnMainThread([name, found] {
            if (found)
                FileUtils::getInstance()->noteOpened(name);
            else
                FileUtils::getInstance()->reportMissing(name);
        });
    }
    return full;
}

float clampVolume(float v) {
    if (!(v > 0)) return 0;
    return v > 1 ? 1 : v;
}

} // namespace audio

AudioEngine* AudioEngine::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    auto& slot = instanceSlot();
    if (!slot) {
        if (!forceSilent && !audioDriverIsSilent()) slot = MixerAudioEngine::create();
        if (!slot) {
            slot = std::make_unique<SilentAudioEngine>();
            log::print("AudioEngine: playing silently (no audio device)");
        }
    }
    return slot.get();
}

void AudioEngine::setInstance(AudioEngine* engine) {
    std::lock_guard<std::mutex> lock(instanceMutex());
    auto& slot = instanceSlot();
    if (slot.get() == engine) return;
    if (slot) slot->end();
    slot.reset(engine);
}

void AudioEngine::useSilentEngine() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    forceSilent = true;
    auto& slot = instanceSlot();
    if (slot && dynamic_cast<MixerAudioEngine*>(slot.get())) {
        slot->end();
        slot.reset();
    }
}

void AudioEngine::resetInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    forceSilent = false;
    auto& slot = instanceSlot();
    if (slot) slot->end();
    slot.reset();
}

} // namespace platform
