#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Node.h"

// Plays the music and the sound effects. A node, so that its timers drive the music fades; it is
// carried from scene to scene and lives until the process ends.
class SoundManager : public platform::Node {
public:
    // The node, created on first call (volume 1, nothing muted), which starts the effect preload.
    static SoundManager* getInstance();
    // The lock held by the preload thread while it works.
    static std::mutex& preloadMutex();

    // Starts a song after fading the current one out over fadeOut seconds and waiting gap more.
    void playBackgroundMusic(const char* path, float fadeOut, float gap);
    // Plays an effect now or after delay seconds (nothing while muted or before the preload is done).
    void playSoundEffect(const std::string& path, float delay);
    // Mutes or unmutes the effects.
    void muteSoundFX(bool mute);
    // Mutes (volume 0, the song keeps playing) or unmutes (volume 1) the music.
    void muteBackgroundMusic(bool mute);
    // Sets the music volume and remembers it.
    void setBackgroundMusicVolume(float volume);
    // Stops the music.
    void stopBackGroundMusic();
    // Loads a song ahead of its use.
    void preloadBackgroundMusic(const char* path);
    // Loads an effect ahead of its use.
    void preloadSoundEffect(const std::string& path);
    // Fills the effect list and preloads it on a background thread.
    void PreloadSoundEffects();
    // Preloads the effect list on the calling thread and marks the effects ready.
    void preloadSoundEffectsNow();

    // Timer: one step of a fade-out.
    void reduceVol(float dt);
    // Timer: starts the current song, after cancelling the pending fades.
    void startNextSong(float dt);
    // Timer: advances the running clock.
    void calcTime(float dt);
    // Plays the effect held by a delay holder.
    void playSoundEffectNow(platform::Node* holder);

    // True once every listed effect is preloaded.
    bool areEffectsReady() const { return effectsReady.load(); }
    // The effects listed for preloading.
    const std::vector<std::string>& getEffectList() const { return effectList; }
    // Path of the song to (re)start.
    const std::string& getCurrentSong() const { return currentSong; }
    // Last volume given to the audio engine.
    float getMusicVolume() const { return musicVolume; }
    // Seconds counted since the first song started.
    double getRunningClock() const { return runningClock; }

    // Blocks until the preload thread has finished (tests).
    void waitUntilReadyForTests();
    // Waits for any running preload, forgets it and starts a new one (tests).
    void restartPreloadForTests();
    // Clears the music state, the clock and the mute flags (tests).
    void resetStateForTests();

    // Effects are muted (saved with the settings).
    bool soundFXMuted = false;
    // Music is muted (saved with the settings).
    bool musicMuted = false;

private:
    SoundManager();
    ~SoundManager() override;
    // Waits for the preload thread, if any.
    void joinPreload();

    std::string currentSong;
    float musicVolume = 1.0f;
    std::vector<std::string> effectList;
    double runningClock = 0;
    double lastPopTime = 0;
    std::atomic<bool> effectsReady{false};
    std::thread preloadThread;
};

// Holds one effect until its delay has passed, plays it and removes itself.
class SoundEffectHolder : public platform::Node {
public:
    // A holder that plays path after delay seconds once it is in a running scene.
    static SoundEffectHolder* create(const std::string& path, float delay);
    bool init(const std::string& path, float delay);
    // The effect to play.
    const std::string& getPath() const { return path; }

private:
    std::string path;
};
