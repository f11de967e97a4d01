/*
 * Plays songs and effects through SDL_mixer and owns the decoded data. create opens the device and
 * sets open_, the flag that playback, loading and end check before they touch the mixer. Songs go
 * through loadMusic into music_, and effects through loadEffect into effects_, both keyed by the
 * path as the caller gave it. effectsMutex_ covers only the effects, so preloading them may run on
 * a worker thread, while the song state has no lock. end halts playback, frees both caches and
 * closes the device.
 */
#include "platform/services/AudioEngineMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/AudioEngineFiles.h"

namespace platform {

namespace {
// Mixer channels available to effects at once.
constexpr int kEffectChannels = 16;

// Scales 0..1 to the mixer's range with rounding: 0.5 becomes 64, since MIX_MAX_VOLUME is 128.
// Values outside the range are clamped first.
int toMixerVolume(float v) { return int(std::lround(audio::clampVolume(v) * MIX_MAX_VOLUME)); }
} // namespace

std::unique_ptr<MixerAudioEngine> MixerAudioEngine::create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::print("AudioEngine: no audio: %s", SDL_GetError());
        return nullptr;
    }
    int formats = Mix_Init(MIX_INIT_MP3);
    // Missing MP3 support is only logged, because the device can still play other formats.
    if (!(formats & MIX_INIT_MP3)) log::print("AudioEngine: MP3 decoding unavailable: %s", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::print("AudioEngine: cannot open the audio device: %s", Mix_GetError());
        // Undoes the earlier steps in reverse order, so a failed start leaves no audio subsystem
        // reference behind.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kEffectChannels);
    std::unique_ptr<MixerAudioEngine> engine(new MixerAudioEngine());
    // From here on end() has a device to close; before this it would return at once.
    engine->open_ = true;
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    log::print("AudioEngine: audio opened on driver %s", SDL_GetCurrentAudioDriver());
    return engine;
}

// An explicit end() beforehand does no harm: it clears open_, so this second call returns
// immediately.
MixerAudioEngine::~MixerAudioEngine() { end(); }

// Returns the cached song or opens it and stores it in music_, which owns it until
// stopBackgroundMusic releases it or end frees it. A failed load stores nothing and is tried again
// next time.
Mix_Music* MixerAudioEngine::loadMusic(const std::string& path) {
    auto it = music_.find(path);
    if (it != music_.end()) return it->second;
    std::string full = audio::resolveSoundFile(path);
    if (full.empty()) return nullptr;
    Mix_Music* m = Mix_LoadMUS(full.c_str());
    if (!m) {
        log::print("AudioEngine: cannot decode %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    music_[path] = m;
    return m;
}

void MixerAudioEngine::preloadBackgroundMusic(const std::string& path) {
    if (open_) loadMusic(path);
}

void MixerAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    if (!open_) return;
    // Starting a song replaces the one playing, even when the new one cannot be loaded.
    Mix_HaltMusic();
    started_ = paused_ = false;
    // The song replaced here stays in music_, so going back to it needs no new load.
    currentMusic_ = loadMusic(path);
    if (!currentMusic_) {
        current_.clear();
        return;
    }
    current_ = path;
    // For music the count is the number of times to play: -1 repeats without end, 1 plays once. If
    // starting fails, current_ keeps the path but started_ stays false.
    if (Mix_PlayMusic(currentMusic_, loop ? -1 : 1) != 0) {
        log::print("AudioEngine: cannot play %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(toMixerVolume(volume_));
    started_ = true;
}

void MixerAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (!open_) return;
    Mix_HaltMusic();
    started_ = paused_ = false;
    if (releaseData && currentMusic_) {
        // The entry is found by its pointer and removed before the song is freed, so loadMusic
        // cannot hand out a freed song. current_ keeps its value.
        for (auto it = music_.begin(); it != music_.end(); ++it) {
            if (it->second == currentMusic_) {
                music_.erase(it);
                break;
            }
        }
        Mix_FreeMusic(currentMusic_);
        currentMusic_ = nullptr;
    }
}

void MixerAudioEngine::pauseBackgroundMusic() {
    // Requiring a started song that is not yet paused keeps paused_ from being set with nothing to
    // resume.
    if (!open_ || !started_ || paused_) return;
    Mix_PauseMusic();
    paused_ = true;
}

void MixerAudioEngine::resumeBackgroundMusic() {
    if (!open_ || !paused_) return;
    Mix_ResumeMusic();
    paused_ = false;
}

// The paused_ test is needed because Mix_PlayingMusic also reports a paused song as playing.
bool MixerAudioEngine::isBackgroundMusicPlaying() const {
    // A song that was not looping ends by itself; the mixer knows when.
    return open_ && started_ && !paused_ && Mix_PlayingMusic() != 0;
}

void MixerAudioEngine::setBackgroundMusicVolume(float volume) {
    // The volume is remembered even when the device is closed, and playBackgroundMusic applies it
    // again to each song it starts.
    volume_ = audio::clampVolume(volume);
    if (open_) Mix_VolumeMusic(toMixerVolume(volume_));
}

float MixerAudioEngine::getBackgroundMusicVolume() const { return volume_; }

std::string MixerAudioEngine::getCurrentMusic() const { return current_; }

// Passing -1 asks for the volume without changing it.
int MixerAudioEngine::getMixerMusicVolume() const { return open_ ? Mix_VolumeMusic(-1) : 0; }

bool MixerAudioEngine::isMusicLoaded(const std::string& path) const { return music_.count(path) != 0; }

// Looks in the cache under the lock, decodes without it, then locks again to store. Two threads
// may therefore decode the same path at once, and the second lock settles which copy stays.
Mix_Chunk* MixerAudioEngine::loadEffect(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(effectsMutex_);
        auto it = effects_.find(path);
        if (it != effects_.end()) return it->second;
    }
    // Decoding happens outside the lock so that a worker's preload does not hold up playing.
    std::string full = audio::resolveSoundFile(path);
    if (full.empty()) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
    if (!chunk) {
        log::print("AudioEngine: cannot decode %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(effectsMutex_);
    auto [it, inserted] = effects_.emplace(path, chunk);
    // Another thread loaded the same effect meanwhile: keep the first copy.
    if (!inserted) Mix_FreeChunk(chunk);
    return it->second;
}

void MixerAudioEngine::preloadEffect(const std::string& path) {
    if (open_) loadEffect(path);
}

unsigned MixerAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (!open_) return 0;
    Mix_Chunk* chunk = loadEffect(path);
    if (!chunk) return 0;
    // Channel -1 takes the first free one. Unlike for music, the count here is of extra repeats,
    // so 0 plays the effect once.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return 0;  // every channel is busy
    Mix_Volume(channel, toMixerVolume(gain));
    // Pan -1..1 sets the loudness of each side; the pitch is not changed (the mixer cannot resample per channel).
    float p = pan < -1 ? -1 : (pan > 1 ? 1 : pan);
    if (p != 0) {
        // Only the side away from the pan is lowered: a pan of 0.5 gives left 128 (127.5 rounded)
        // and right 255, and -1 gives left 255 and right 0.
        Uint8 left = Uint8(std::lround(255 * (p > 0 ? 1 - p : 1)));
        Uint8 right = Uint8(std::lround(255 * (p < 0 ? 1 + p : 1)));
        Mix_SetPanning(channel, left, right);
    } else {
        // Full loudness on both sides switches panning off for the channel.
        Mix_SetPanning(channel, 255, 255);
    }
    // The id is a running number, not the mixer channel; calls that play nothing return 0 before
    // reaching this and use up no id.
    return nextId_++;
}

void MixerAudioEngine::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void MixerAudioEngine::unloadEffect(const std::string& path) {
    if (!open_) return;
    Mix_Chunk* chunk = nullptr;
    {
        std::lock_guard<std::mutex> lock(effectsMutex_);
        auto it = effects_.find(path);
        if (it == effects_.end()) return;
        chunk = it->second;
        // Taking the entry out first means a later loadEffect decodes the file afresh instead of
        // finding the chunk about to be freed.
        effects_.erase(it);
    }
    // A chunk must not be freed while a channel still plays it.
    for (int c = 0; c < kEffectChannels; ++c)
        if (Mix_GetChunk(c) == chunk) Mix_HaltChannel(c);
    Mix_FreeChunk(chunk);
}

bool MixerAudioEngine::isEffectLoaded(const std::string& path) const {
    std::lock_guard<std::mutex> lock(effectsMutex_);
    return effects_.count(path) != 0;
}

std::size_t MixerAudioEngine::getLoadedEffectCount() const {
    std::lock_guard<std::mutex> lock(effectsMutex_);
    return effects_.size();
}

void MixerAudioEngine::end() {
    if (!open_) return;
    // Playback stops before any data is freed, and the data is freed before the device closes,
    // because the mixer reads songs and chunks while they play.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, m] : music_) Mix_FreeMusic(m);
    music_.clear();
    currentMusic_ = nullptr;
    started_ = paused_ = false;
    {
        std::lock_guard<std::mutex> lock(effectsMutex_);
        for (auto& [path, c] : effects_) Mix_FreeChunk(c);
        effects_.clear();
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

} // namespace platform
