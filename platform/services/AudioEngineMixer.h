#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/services/AudioEngine.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace platform {

// The audio engine on SDL_mixer: songs stream through Mix_Music, effects are decoded once into
// Mix_Chunk and cached per path.
class MixerAudioEngine : public AudioEngine {
public:
    // Opens the audio device; null when no device can be opened.
    static std::unique_ptr<MixerAudioEngine> create();
    ~MixerAudioEngine() override;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;
    std::string getCurrentMusic() const override;
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0,
                        float gain = 1) override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& path) override;
    void end() override;

    // True when an effect's decoded data is cached.
    bool isEffectLoaded(const std::string& path) const;
    // Number of cached effects.
    std::size_t getLoadedEffectCount() const;
    // True when a song is open (preloaded or started, not released).
    bool isMusicLoaded(const std::string& path) const;
    // The mixer's music volume, 0..MIX_MAX_VOLUME.
    int getMixerMusicVolume() const;

private:
    MixerAudioEngine() = default;
    _Mix_Music* loadMusic(const std::string& path);
    // The cached chunk for a path, decoding it when needed (null when it cannot be loaded).
    Mix_Chunk* loadEffect(const std::string& path);

    bool open_ = false;
    std::string current_;
    _Mix_Music* currentMusic_ = nullptr;
    bool started_ = false;
    bool paused_ = false;
    float volume_ = 1;
    std::map<std::string, _Mix_Music*> music_;
    mutable std::mutex effectsMutex_;  // guards effects_ (preloads come from a worker thread)
    std::map<std::string, Mix_Chunk*> effects_;
    unsigned nextId_ = 1;
};

} // namespace platform
