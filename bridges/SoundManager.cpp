/*
 * Plays the game's songs and sound effects through the platform's audio engine. Songs run on node
 * timers: a request stores the path, fades the old song in steps and later starts the new one,
 * which also starts the clock that effects are timed with. Effects are loaded once on a worker
 * thread, and requests are dropped until an atomic flag says that it has finished. A delayed
 * effect waits in a small child node, which calls back into the singleton when its time comes.
 * Timers need the node to be in a running scene.
 */
#include "bridges/SoundManager.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/services/AudioEngine.h"

namespace {

const char* const kPopEffect = "Sounds/BubblePop.wav";
// Shortest time between two pops, counted at the moments they sound.
constexpr double kPopSpacing = 0.03;

const char* const kPreloadedEffects[] = {
    "Sounds/ButtonDown.wav",         "Sounds/ButtonUp.wav",
    "Sounds/WindowInOut.wav",        "Sounds/WinMessage.wav",
    "Sounds/LockedReject.wav",       "Sounds/magic_bell_2.wav",
    "Sounds/Bomb.wav",               "Sounds/BubbleCircular.wav",
    "Sounds/BubbleColorKiller.wav",  "Sounds/BubbleDrop.wav",
    "Sounds/BubblePop.wav",          "Sounds/BubbleSelect.wav",
    "Sounds/BubbleSwoosh.wav",       "Sounds/BubbleUnlock.wav",
    "Sounds/BubbleUpgrade.wav",      "Sounds/Coin.wav",
    "Sounds/LevelUp.wav",            "Sounds/LoseMessage.wav",
    "Sounds/StageUp.wav",            "Sounds/StarCymbal.wav",
    "Sounds/StarGame.wav",           "Sounds/Pearl.wav",
    "Sounds/WheelTurn.mp3",          "Sounds/vocals/vocal_bubbly.mp3",
    "Sounds/vocals/vocal_marvelous.mp3", "Sounds/vocals/vocal_sensentional.mp3",
    "Sounds/vocals/vocal_bubbleblast.mp3",
};

platform::AudioEngine* audio() { return platform::AudioEngine::getInstance(); }

SoundManager* gInstance = nullptr;

// At process end: let the preload thread finish, then stop every sound and drop the music data.
void shutDownAtExit() {
    // Joining comes first because the worker still calls the audio engine while it loads.
    if (!gInstance) return;
    gInstance->waitUntilReadyForTests();
    audio()->stopAllEffects();
    audio()->stopBackgroundMusic(true);
}

} // namespace

std::mutex& SoundManager::preloadMutex() {
    static std::mutex m;
    return m;
}

SoundManager* SoundManager::getInstance() {
    if (!gInstance) {
        audio(); // the engine exists before the exit hook, so it is torn down after it
        gInstance = new SoundManager();
        gInstance->init();
        std::atexit(shutDownAtExit);
        gInstance->PreloadSoundEffects();
    }
    return gInstance;
}

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() { joinPreload(); }

void SoundManager::joinPreload() {
    if (preloadThread.joinable()) preloadThread.join();
}

void SoundManager::waitUntilReadyForTests() { joinPreload(); }

// A filled list means a preload was already started, so a second call does nothing. The list is
// complete before the worker starts reading it, and the old thread is joined first because
// assigning to a joinable std::thread ends the process.
void SoundManager::PreloadSoundEffects() {
    if (!effectList.empty()) return;
    for (const char* path : kPreloadedEffects) effectList.push_back(path);
    effectsReady = false;
    joinPreload();
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser page without threads loads them now.
    preloadSoundEffectsNow();
#else
    preloadThread = std::thread([this] { preloadSoundEffectsNow(); });
#endif
}

void SoundManager::preloadSoundEffectsNow() {
    std::lock_guard<std::mutex> lock(preloadMutex());
    for (const std::string& path : effectList) audio()->preloadEffect(path);
    // Set last, so a reader that sees true finds the whole list already handled.
    effectsReady = true;
}

void SoundManager::restartPreloadForTests() {
    joinPreload();
    effectList.clear();
    PreloadSoundEffects();
}

void SoundManager::resetStateForTests() {
    unscheduleAllCallbacks();
    removeAllChildren();
    currentSong.clear();
    musicVolume = 1.0f;
    // The clock and the last pop time go back together; a pop time left over from a longer clock
    // would suppress new pops until the clock caught up.
    runningClock = 0;
    lastPopTime = 0;
    soundFXMuted = false;
    musicMuted = false;
}

void SoundManager::preloadBackgroundMusic(const char* path) {
    if (path) audio()->preloadBackgroundMusic(path);
}

void SoundManager::preloadSoundEffect(const std::string& path) { audio()->preloadEffect(path); }

void SoundManager::playBackgroundMusic(const char* path, float fadeOut, float gap) {
    currentSong = path ? path : "";
    if (fadeOut > 0)
        schedule([this](float dt) { reduceVol(dt); }, fadeOut * 0.2f, 5, 0, "reduceVol");
    scheduleOnce([this](float dt) { startNextSong(dt); }, fadeOut + 0.01f + gap, "startNextSong");
}

// From full volume the steps give 0.75, 0.5 and 0.25, and the fourth stops the song. musicVolume
// then stays at 0.25 until startNextSong() sets it again.
void SoundManager::reduceVol(float) {
    const float volume = musicVolume - 0.25f;
    if (volume > 0) {
        musicVolume = volume;
        audio()->setBackgroundMusicVolume(volume);
    } else {
        audio()->pauseBackgroundMusic();
        audio()->stopBackgroundMusic(false);
    }
}

void SoundManager::startNextSong(float) {
    // This cancels the clock timer too, so calcTime is scheduled again right after; the clock's
    // value is kept.
    unscheduleAllCallbacks();
    schedule([this](float dt) { calcTime(dt); }, "calcTime");
    audio()->stopBackgroundMusic(false);
    // A muted song still plays, silently, so that unmuting brings it back at once.
    musicVolume = musicMuted ? 0.0f : 1.0f;
    audio()->setBackgroundMusicVolume(musicVolume);
    if (!currentSong.empty()) audio()->playBackgroundMusic(currentSong, true);
}

void SoundManager::calcTime(float dt) { runningClock += dt; }

void SoundManager::muteSoundFX(bool mute) { soundFXMuted = mute; }

void SoundManager::muteBackgroundMusic(bool mute) {
    // Repeating the current state must not touch the volume, or it would undo a fade or a volume
    // set by hand.
    if (mute == musicMuted) return;
    musicMuted = mute;
    musicVolume = mute ? 0.0f : 1.0f;
    audio()->setBackgroundMusicVolume(musicVolume);
}

void SoundManager::setBackgroundMusicVolume(float volume) {
    musicVolume = volume;
    audio()->setBackgroundMusicVolume(volume);
}

void SoundManager::stopBackGroundMusic() { audio()->stopBackgroundMusic(false); }

void SoundManager::playSoundEffect(const std::string& path, float delay) {
    if (soundFXMuted || !effectsReady.load()) return;
    if (path == kPopEffect) {
        // Compares the moments of sounding, not of asking. At clock 10, a pop delayed by 0.05 is
        // noted as 10.05; one delayed by 0.07 is then dropped, while one delayed by 0.1 plays.
        const double t = double(delay) + runningClock;
        if (t - lastPopTime < kPopSpacing) return;
        lastPopTime = t;
    }
    if (delay > 0) {
        if (SoundEffectHolder* holder = SoundEffectHolder::create(path, delay)) addChild(holder);
        return;
    }
    audio()->playEffect(path, false, 1, 0, 1);
}

void SoundManager::playSoundEffectNow(platform::Node* holder) {
    auto* h = dynamic_cast<SoundEffectHolder*>(holder);
    // Mute is checked again because it may have been switched on while the holder waited.
    if (!h || soundFXMuted) return;
    audio()->playEffect(h->getPath(), false, 1, 0, 1);
}

// ---------------------------------------------------------------- SoundEffectHolder

SoundEffectHolder* SoundEffectHolder::create(const std::string& path, float delay) {
    return platform::makeAutoreleased<SoundEffectHolder>(path, delay);
}

bool SoundEffectHolder::init(const std::string& effect, float delay) {
    if (!Node::init()) return false;
    path = effect;
    // Removal comes last, since leaving the parent may release the holder that this callback runs
    // on.
    scheduleOnce(
        [this](float) {
            SoundManager::getInstance()->playSoundEffectNow(this);
            removeFromParent();
        },
        delay, "play");
    return true;
}
