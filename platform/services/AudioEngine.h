#pragma once

#include <string>

namespace platform {

// Plays background music and sound effects. With no audio device (headless, tests) it falls back
// to a silent engine that still tracks state, so the game's logic behaves the same.
class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Replaces the engine (tests install a recording one); takes ownership.
    static void setInstance(AudioEngine* engine);
    // Makes getInstance() use the silent engine instead of the audio device from now on (headless
    // back end, tests); an engine installed with setInstance() stays.
    static void useSilentEngine();
    // Ends and drops the engine and forgets useSilentEngine(), so getInstance() chooses again (tests).
    static void resetInstance();
    virtual ~AudioEngine() = default;

    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    // Stops the music; with releaseData the decoded data is dropped too.
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    // Music volume in 0..1.
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;
    // The song last started ("" when none).
    virtual std::string getCurrentMusic() const = 0;

    // Loads an effect so that playing it starts at once (safe from a background thread).
    virtual void preloadEffect(const std::string& path) = 0;
    // Plays an effect; returns an id (0 when nothing played).
    virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0,
                                float gain = 1) = 0;
    virtual void stopAllEffects() = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // Releases everything (at process end).
    virtual void end() = 0;
    // True for the engine that plays nothing (no audio device, headless).
    virtual bool isSilent() const { return false; }
};

} // namespace platform
