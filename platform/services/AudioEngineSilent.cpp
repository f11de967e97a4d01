/*
 * Keeps the state of an audio engine without producing sound. Paths go through resolveSoundFile,
 * so missing files are reported and refused as they would be with a device. Songs use the playing_
 * and paused_ flags, which are never both true; effects are only counted and remembered. mutex_
 * guards the effect records, while the song state has no lock.
 */
#include "platform/services/AudioEngineSilent.h"

#include "platform/services/AudioEngineFiles.h"

namespace platform {

void SilentAudioEngine::preloadBackgroundMusic(const std::string& path) {
    if (!audio::resolveSoundFile(path).empty()) music_.insert(path);
}

void SilentAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    // Starting a song replaces the one playing, even when the new file is missing.
    playing_ = paused_ = false;
    if (audio::resolveSoundFile(path).empty()) {
        current_.clear();
        return;
    }
    music_.insert(path);
    current_ = path;
    loop_ = loop;
    playing_ = true;
}

void SilentAudioEngine::stopBackgroundMusic(bool releaseData) {
    playing_ = paused_ = false;
    // current_ keeps the name, so getCurrentMusic still gives the song after a stop.
    if (releaseData) music_.erase(current_);
}

void SilentAudioEngine::pauseBackgroundMusic() {
    if (playing_) {
        playing_ = false;
        paused_ = true;
    }
}

void SilentAudioEngine::resumeBackgroundMusic() {
    // Without an earlier pause this does nothing, so a stopped song cannot be restarted by
    // resuming.
    if (paused_) {
        paused_ = false;
        playing_ = true;
    }
}

// No time passes for a song here: even one started without looping counts as playing until it is
// paused, stopped or replaced.
bool SilentAudioEngine::isBackgroundMusicPlaying() const { return playing_; }

void SilentAudioEngine::setBackgroundMusicVolume(float volume) { volume_ = audio::clampVolume(volume); }

float SilentAudioEngine::getBackgroundMusicVolume() const { return volume_; }

std::string SilentAudioEngine::getCurrentMusic() const { return current_; }

void SilentAudioEngine::preloadEffect(const std::string& path) {
    if (audio::resolveSoundFile(path).empty()) return;
    // The file lookup is done before locking, so a preload on another thread does not hold up
    // playEffect.
    std::lock_guard<std::mutex> lock(mutex_);
    effects_.insert(path);
}

unsigned SilentAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A path already loaded skips the lookup. A missing file returns 0 and leaves the counts, the
    // last effect and the next id untouched.
    if (!effects_.count(path)) {
        if (audio::resolveSoundFile(path).empty()) return 0;
        effects_.insert(path);
    }
    ++plays_[path];
    ++totalPlays_;
    lastEffect_ = path;
    return nextId_++;
}

// Effects have no duration here, so there is nothing to stop.
void SilentAudioEngine::stopAllEffects() {}

void SilentAudioEngine::unloadEffect(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the loaded mark goes; the play counts stay, as they also do after end().
    effects_.erase(path);
}

void SilentAudioEngine::end() {
    stopBackgroundMusic(true);
    music_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    effects_.clear();
}

int SilentAudioEngine::getEffectPlayCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return totalPlays_;
}

int SilentAudioEngine::getEffectPlayCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = plays_.find(path);
    return it == plays_.end() ? 0 : it->second;
}

std::string SilentAudioEngine::getLastEffect() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastEffect_;
}

bool SilentAudioEngine::isEffectLoaded(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effects_.count(path) != 0;
}

bool SilentAudioEngine::isMusicLoaded(const std::string& path) const { return music_.count(path) != 0; }

} // namespace platform
