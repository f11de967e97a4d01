#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/services/AudioEngine.h"

namespace platform {

// An audio engine that plays nothing but keeps the state a real one would have: the current
// song, playing or paused, volume, loaded effects and how many effects were played.
class SilentAudioEngine : public AudioEngine {
public:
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
    bool isSilent() const override { return true; }

    // True while the song is started and paused.
    bool isBackgroundMusicPaused() const { return paused_; }
    // True when the current song was started looping.
    bool isBackgroundMusicLooping() const { return loop_; }
    // Number of effects played since creation.
    int getEffectPlayCount() const;
    // How many times one effect was played.
    int getEffectPlayCount(const std::string& path) const;
    // The effect played last ("" when none).
    std::string getLastEffect() const;
    // True when an effect is loaded (preloaded or played before).
    bool isEffectLoaded(const std::string& path) const;
    // True when a song's data is held (preloaded or started, not released).
    bool isMusicLoaded(const std::string& path) const;

private:
    std::string current_;
    bool playing_ = false;
    bool paused_ = false;
    bool loop_ = false;
    float volume_ = 1;
    std::set<std::string> music_;
    mutable std::mutex mutex_;  // guards the effect fields below (preloads come from a worker)
    std::set<std::string> effects_;
    std::map<std::string, int> plays_;
    int totalPlays_ = 0;
    unsigned nextId_ = 1;
    std::string lastEffect_;
};

} // namespace platform
