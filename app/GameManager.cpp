#include "app/GameManager.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>

#include "bridges/GameHooks.h"
#include "bridges/SocialManager.h"
#include "bridges/SoundManager.h"
#include "map/LayerLives.h"
#include "map/LayerMapWorld.h"
#include "map/LayerPlayWindow.h"
#include "map/LayerChanceWheel.h"
#include "map/LayerMapButtons.h"
#include "map/LayerSplash.h"
#include "menus/LayerAskToConnect.h"
#include "menus/LayerAskToRate.h"
#include "menus/LayerDisconnect.h"
#include "menus/LayerFacebook.h"
#include "menus/LayerInfoGame.h"
#include "menus/LayerMainMenuBackground.h"
#include "menus/LayerMainMenuButtons.h"
#include "menus/LayerPassiveContents.h"
#include "menus/LayerSettings.h"
#include "menus/LayerNoMoreCoins.h"
#include "menus/LayerNoMoreLevel.h"
#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/KeyValueStore.h"
#include "scene/GameNotes.h"
#include "scene/GameScene.h"
#include "scene/LayerOutOfMove.h"
#include "scene/LayerQuitGame.h"
#include "scene/LayerSpecialButtons.h"
#include "scene/LayerGameButtons.h"
#include "scene/LayerLoseWindow.h"
#include "scene/LayerWinWindow.h"
#include "tutorial/LayerUserSpecialCellTutorial.h"
#include "tutorial/TutorialNode.h"
#include "ui/GameText.h"

#if __has_include("app/DemoScene.h")
#include "app/DemoScene.h"
// Set only when the demo header is present, so that createStandInScene can still compile without
// it and give an empty scene.
#define FIZZ_HAVE_DEMO_SCENE 1
#endif

namespace {

// Calendar time of 1 January 2000 00:00:00 in the local time zone, computed once.
double clockEpoch() {
    // tm_year counts from 1900, so 100 means 2000, and tm_mon counts from 0. A tm_isdst of -1
    // leaves it to mktime to find out whether daylight saving applied.
    static const double epoch = [] {
        std::tm tm{};
        tm.tm_year = 100;
        tm.tm_mon = 0;
        tm.tm_mday = 1;
        tm.tm_isdst = -1;
        return double(std::mktime(&tm));
    }();
    return epoch;
}

// Gives the kernel the lesson hooks while the game screen it sits on lives, and takes them back when
// that screen goes, unless a newer game screen (built before the old one leaves) has put in its own.
class LessonHooksHolder : public platform::Node {
public:
    static LessonHooksHolder* create() { return platform::makeAutoreleased<LessonHooksHolder>(); }
    bool init() override {
        if (!Node::init()) return false;
        // The newest holder takes over. When one game screen replaces another, B's init runs while
        // A still lives, so A's destructor later finds current_ pointing at B and leaves the hooks
        // alone.
        current_ = this;
        GameKernel::setTutorialHooks(TutorialNode::kernelHooks());
        return true;
    }
    ~LessonHooksHolder() override {
        if (current_ != this) return;
        current_ = nullptr;
        GameKernel::setTutorialHooks({});
    }

private:
    static inline LessonHooksHolder* current_ = nullptr;
};

// Tests turn the scenes' own layers off to check the flow and the music on their own.
bool& sceneLayersEnabled() {
    static bool enabled = true;
    return enabled;
}

// An empty function means the system clock is used. As a function-local static it is ready even
// when the hooks ask for the time during static initialisation.
std::function<double()>& timeSource() {
    static std::function<double()> source;
    return source;
}

// The scene shown while none of the game's own scenes can be built yet.
platform::Scene* createStandInScene() {
#ifdef FIZZ_HAVE_DEMO_SCENE
    if (platform::Scene* demo = createDemoScene()) return demo;
#endif
    return platform::Scene::create();
}

} // namespace

GameManager* GameManager::getInstance() {
    // Allocated once and never deleted, so the pointer stays valid while other static objects are
    // being destroyed at exit.
    static GameManager* instance = new GameManager();
    return instance;
}

GameManager::GameManager() {
    clockEpoch();
    LevelSession::install(this);
}

namespace {

// Fills the hooks through which the bridges and the player record reach the game, before main runs.
struct GameHooksFiller {
    // The lambdas capture nothing and look up the manager when they are called. Filling the hooks
    // before main therefore does not construct the manager, which happens at its first use.
    GameHooksFiller() {
        GameHooks& hooks = GameHooks::registered();
        hooks.timeNow = [] { return GameManager::getTimeNow(); };
        hooks.activeLevel = [] { return GameManager::getInstance()->getActiveLevel(); };
        hooks.hostString = [](int type) { return GameManager::getInstance()->generateString(type); };
        hooks.mainUser = [] { return GameManager::getInstance()->getMainUser(); };
        hooks.isGameSocial = [] { return GameManager::getInstance()->getIsGameSocial(); };
        hooks.saveData = [] { GameManager::getInstance()->saveData(); };
    }
} gameHooksFiller;

} // namespace

int GameManager::getWonExtraMoves() const { return mainUser ? mainUser->getWonExtraMoves() : 0; }

// Without a main user the value is dropped, and getWonExtraMoves answers 0.
void GameManager::setWonExtraMoves(int moves) {
    if (mainUser) mainUser->setWonExtraMoves(moves);
}

// Gives seconds since the start of 2000 in local time, so one day after that moment reads 86400. A
// source set by tests is returned as it is, without subtracting the epoch. The system clock is not
// monotonic: the result jumps when the device's time is changed.
double GameManager::getTimeNow() {
    if (const auto& source = timeSource()) return source();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double seconds = std::chrono::duration<double>(now).count();
    return seconds - clockEpoch();
}

void GameManager::setTimeSourceForTests(std::function<double()> source) { timeSource() = std::move(source); }

void GameManager::setSceneLayersForTests(bool enabled) { sceneLayersEnabled() = enabled; }

platform::Size GameManager::getVisibleSize() const { return platform::Director::getInstance()->getVisibleSize(); }

platform::Vec2 GameManager::getOrigin() const { return platform::Director::getInstance()->getVisibleOrigin(); }

// The pointers are borrowed from friends. They dangle after the next updatePlayersInfo,
// clearSocialData or resetForTests, so callers should not keep them.
std::vector<Player*> GameManager::getFriendsList() const {
    std::vector<Player*> out;
    out.reserve(friends.size());
    for (const auto& f : friends) out.push_back(f.get());
    return out;
}

// ---------------------------------------------------------------- scenes

bool GameManager::buildSplashScene(platform::Scene* scene) {
    LayerFacebook* facebook = LayerFacebook::create();
    LayerSplash* splash = LayerSplash::create(facebook);
    // This test comes before the first addChild, so a false return leaves the scene empty and
    // buildSceneFor can fill the same scene with the next one in the flow.
    if (!splash) return false;
    if (facebook) scene->addChild(facebook, 1);
    scene->addChild(splash, 10);
    return true;
}

bool GameManager::buildMainMenuScene(platform::Scene* scene) {
    LayerMainMenuBackground* background = LayerMainMenuBackground::create();
    LayerFacebook* facebook = LayerFacebook::create();
    LayerPassiveContents* pages = LayerPassiveContents::create();
    LayerSettings* settings = LayerSettings::create(nullptr, pages);
    LayerMainMenuButtons* buttons = LayerMainMenuButtons::create(pages, settings, facebook);
    // Only the background and the buttons are essential; the other layers may be null and are left
    // out one by one. Nothing has been added to the scene yet, so it can still be reused after a
    // failure.
    if (!background || !buttons) return false;
    LayerDisconnect* disconnect = LayerDisconnect::create(buttons);
    // The settings and the buttons need each other. The settings are created first and passed to
    // the buttons, then receive the buttons and the disconnect window through setters.
    if (settings) {
        settings->setMainMenuButtons(buttons);
        settings->setDisconnectWindow(disconnect);
    }
    scene->addChild(background, 10);
    scene->addChild(buttons, 20);
    if (settings) scene->addChild(settings, 30);
    if (facebook) scene->addChild(facebook, 40);
    if (pages) scene->addChild(pages, 50);
    if (disconnect) scene->addChild(disconnect, 60);
    return true;
}

bool GameManager::buildMapScene(platform::Scene* scene) {
    // Cleared before anything can fail, so an early return leaves no pointer to an older map. Both
    // are set again only at the end, when the new layers are in the scene.
    mapWorld = nullptr;
    playWindow = nullptr;
    LayerMapWorld* map = LayerMapWorld::create();
    if (!map) return false;
    scene->addChild(map, 1);
    LayerLives* lives = LayerLives::create();
    LayerPassiveContents* pages = LayerPassiveContents::create();
    LayerChanceWheel* wheel = LayerChanceWheel::create();
    LayerMapButtons* buttons = LayerMapButtons::create(pages, lives, wheel);
    if (buttons) scene->addChild(buttons, 20);
    map->setMapButtons(buttons);
    LayerFacebook* facebook = LayerFacebook::create();
    LayerPlayWindow* play = LayerPlayWindow::create();
    if (play) {
        // The lives and Facebook layers are handed over here but join the scene further down.
        // Their higher z orders, 60 and 50 against 30, place them above the play window that opens
        // them.
        play->setLivesWindow(lives);
        play->setFacebookLayer(facebook);
        scene->addChild(play, 30);
    }
    if (LayerNoMoreLevel* noMoreLevel = LayerNoMoreLevel::create()) scene->addChild(noMoreLevel, 35);
    if (pages) scene->addChild(pages, 40);
    if (facebook) scene->addChild(facebook, 50);
    if (lives) scene->addChild(lives, 60);
    if (wheel) scene->addChild(wheel, 65);
    if (LayerAskToRate* askToRate = LayerAskToRate::create()) scene->addChild(askToRate, 90);
    if (LayerAskToConnect* askToConnect = LayerAskToConnect::create()) {
        askToConnect->setFacebookLayer(facebook);
        scene->addChild(askToConnect, 100);
    }
    if (LayerNoMoreCoins* noMoreCoins = LayerNoMoreCoins::create()) scene->addChild(noMoreCoins, 110);
    map->setPlayWindow(play);
    mapWorld = map;
    playWindow = play;
    return true;
}

bool GameManager::buildGameScene(platform::Scene* scene) {
    // The lessons of the first levels come up through the kernel's tutorial hooks, which go with the screen.
    LessonHooksHolder* lessonHooks = LessonHooksHolder::create();
    if (!lessonHooks) return false;
    scene->addChild(lessonHooks);
    GameScene* game = GameScene::create();
    if (!game) return false;
    scene->addChild(game, 10);
    if (GameNotes* notes = GameNotes::create()) scene->addChild(notes, 11);
    LayerSpecialButtons* shop = LayerSpecialButtons::create();
    if (shop) scene->addChild(shop, 15);
    // The level that gives the specials away first teaches how to place one.
    if (shop && getActiveLevel() == LayerUserSpecialCellTutorial::kLevel && TutorialNode::areLessonsEnabled())
        if (auto* lesson = LayerUserSpecialCellTutorial::create())
            scene->addChild(lesson, LayerUserSpecialCellTutorial::kZOrder);
    if (LayerOutOfMove* outOfMove = LayerOutOfMove::create()) {
        scene->addChild(outOfMove, 160);
        // The game scene reaches its windows only through callbacks that capture the raw layer
        // pointer. This relies on both being children of the same scene. A window that could not
        // be created leaves its callback unset.
        game->setOutOfMoveWindow([outOfMove] { outOfMove->showTheWindow(); });
    }
    // One Facebook layer and one lives layer serve the end-of-level windows. They are created
    // before those windows, to be passed in, and added afterwards at 350 and 400, above the lose
    // window at 200 and the win window at 300.
    LayerFacebook* facebook = LayerFacebook::create();
    LayerLives* lives = LayerLives::create();
    if (LayerLoseWindow* lose = LayerLoseWindow::create()) {
        lose->setSocialLayer(facebook);
        lose->setLivesLayer(lives);
        scene->addChild(lose, 200);
        game->setLoseWindow([lose](float delay) { lose->showTheWindow(delay); });
    }
    if (LayerWinWindow* win = LayerWinWindow::create()) {
        win->setSocialLayer(facebook);
        scene->addChild(win, 300);
        game->setWinWindow([win] { win->showTheWindow(); });
    }
    if (lives) scene->addChild(lives, 350);
    if (facebook) scene->addChild(facebook, 400);
    LayerInfoGame* info = LayerInfoGame::create();
    if (info) scene->addChild(info, 500);
    LayerQuitGame* quit = LayerQuitGame::create();
    if (quit) scene->addChild(quit, 600);
    // Created late because it needs the info window, the quit window and the shop. Its z order of
    // 150 still puts it below the out-of-move window at 160 and the windows above that.
    if (LayerGameButtons* buttons = LayerGameButtons::create()) {
        buttons->setInfoWindow(info);
        buttons->setQuitWindow(quit);
        buttons->setSpecialButtons(shop);
        scene->addChild(buttons, 150);
    }
    if (LayerNoMoreCoins* coins = LayerNoMoreCoins::create()) scene->addChild(coins, 900);
    return true;
}

// Returns the id of the scene that was really built, which can differ from the one asked for, or
// -1. If neither splash nor menu can be built and the furthest level is 5, the search goes splash,
// menu, map. Should the map fail too, level 5 becomes active and the game scene is tried. Each
// hand-over moves forward in the flow, so four rounds cover the longest path.
int GameManager::buildSceneFor(int id, platform::Scene* scene) {
    const int requested = id;
    // Each scene without layers hands over to the scene the flow would reach from it.
    for (int guard = 0; guard < 4; ++guard) {
        switch (id) {
        case kSceneSplash:
            if (sceneLayersEnabled() && buildSplashScene(scene)) return id;
            // The splash's own work: load the saved state, then go on to the main menu.
            if (!mainUser) loadLocalData();
            id = kSceneMainMenu;
            break;
        case kSceneMainMenu:
            if (sceneLayersEnabled() && buildMainMenuScene(scene)) return id;
            // The menu's play: the map once a level is won, otherwise straight into level 1.
            if (mainUser && mainUser->getMaxLevelReached() > 0) {
                id = kSceneMap;
            } else {
                setActiveLevel(0);
                id = kSceneGame;
            }
            break;
        case kSceneMap:
            if (sceneLayersEnabled() && buildMapScene(scene)) return id;
            // The map's play window: the furthest level the player has reached.
            if (requested != kSceneGame && mainUser)
                setActiveLevel(std::clamp(mainUser->getMaxLevelReached(), 0, kLastPlayableLevel));
            id = kSceneGame;
            break;
        case kSceneGame:
            return sceneLayersEnabled() && buildGameScene(scene) ? id : -1;
        default:
            return -1;
        }
    }
    return -1;
}

void GameManager::runScene(int id) {
    // The range test relies on the splash having the lowest id and the game the highest. An id
    // outside it changes nothing, and the running scene stays.
    if (id < kSceneSplash || id > kSceneGame) {
        platform::log::print("__ runScene: no scene %d", id);
        return;
    }
    platform::Scene* scene = platform::Scene::create();
    // The map's layers die with the scene that is being replaced.
    mapWorld = nullptr;
    playWindow = nullptr;
    int built = buildSceneFor(id, scene);
    if (built < 0) {
        scene = createStandInScene();
        built = id;
    }

    platform::Director* director = platform::Director::getInstance();
    // A fade needs a scene to come from, so the first scene of a run is started directly.
    if (director->getRunningScene())
        director->replaceSceneWithFade(scene, 1.0f);
    else
        director->runWithScene(scene);

    // The sound manager moves into the new scene with its timers still pending.
    SoundManager* sound = SoundManager::getInstance();
    // The node must leave its old parent before it can join the new scene. Passing false skips the
    // cleanup that would cancel its pending timers.
    sound->removeFromParentAndCleanup(false);
    scene->addChild(sound);

    // Has to run before currentScene is updated, because the rules compare the new scene with the
    // one being left.
    applyMusicRules(built);
    currentScene = built;
}

// Music starts on two transitions only, splash to main menu and game to map. On others, such as
// main menu to map, this makes no call to the sound manager.
void GameManager::applyMusicRules(int newScene) {
    if (newScene == kSceneMainMenu && currentScene == kSceneSplash)
        SoundManager::getInstance()->playBackgroundMusic("Musics/main.mp3", 0, 0);
    else if (newScene == kSceneMap && currentScene == kSceneGame)
        SoundManager::getInstance()->playBackgroundMusic("Musics/main.mp3", 1, 0.9f);
}

platform::Texture* GameManager::addImageToTextureCache(const std::string& path) {
    return platform::TextureCache::getInstance()->addImage(path);
}

// ---------------------------------------------------------------- social data

void GameManager::updatePlayersInfo(const Player* user, const std::vector<Player*>& newFriends) {
    // A null user leaves the existing record as it is, while the friends below are replaced in
    // either case. The data is copied into the manager's own Player, so the caller keeps ownership
    // of what it passed.
    if (user) {
        if (!mainUser) mainUser = std::make_unique<Player>();
        mainUser->copyDataFrom(user);
        // The network's record of the user is the truth from now on.
        mainUserIsFresh = false;
    }
    // The old records are destroyed before newFriends is read, so that list must not hold pointers
    // obtained from getFriendsList.
    friends.clear();
    std::set<std::string> added;
    for (const Player* f : newFriends) {
        if (friends.size() >= kMaxFriends) break;
        // Null entries and repeated ids are skipped and do not use up the kMaxFriends limit. The
        // first record of an id wins: A, B, A gives A, B.
        if (!f || !added.insert(f->getID()).second) continue;
        auto copy = std::make_unique<Player>();
        copy->copyDataFrom(f);
        friends.push_back(std::move(copy));
    }
}

void GameManager::clearSocialData() {
    friends.clear();
    // Only the name is replaced. The user's record and its scores stay, and isGameSocial is not
    // touched here.
    if (mainUser) mainUser->setPlayerName("Me", "Me");
}

void GameManager::openSocialRequestWindow() { SocialManager::getInstance()->openRequestWindow(); }

platform::Node* GameManager::getNumberSprite(int number, int style, float overlap) {
    return gametext::numberSprite(number, style, overlap);
}

int GameManager::countUTFcharacters(const std::string& text) { return gametext::countUtf8Characters(text); }

std::string GameManager::generateString(int type) const {
    if (type < 1 || type > 9) return "";
    // A value stored in the settings replaces the game's own, so keys and addresses can change
    // without a new build.
    const std::string key = std::string(kHostStringKey) + std::to_string(type);
    platform::KeyValueStore* store = platform::KeyValueStore::getInstance();
    if (store->hasKey(key)) {
        // An empty stored value counts as none, so the built-in string is used and a setting
        // cannot blank it out.
        const std::string stored = store->getStringForKey(key, "");
        if (!stored.empty()) return stored;
    }
    return builtInHostString(type);
}

std::string GameManager::builtInHostString(int type) {
    // Pieces are joined at run time so the full values never sit in the binary as one string.
    const std::string vendor = std::string("zen") + "toro";
    const std::string game = std::string("fizzle") + "moor";
    // The pieces are joined as text, not added up: case 8 gives "2.12". generateString has already
    // limited the type to 1 to 9, so default matters only for a direct call.
    switch (type) {
    case 1: return std::to_string(4100 + 17) + std::to_string(86 * 1000 + 305) + "2291";
    case 2: return "ca-app-pub-" + std::to_string(7300 * 1000 + 452) + std::to_string(1900) + "/" + std::to_string(61 * 100 + 27);
    case 3: return "ca-app-pub-" + std::to_string(7300 * 1000 + 452) + std::to_string(1900) + "/" + std::to_string(83 * 100 + 4);
    case 4: return "com." + vendor + "." + game + "game";
    case 5: return "https://www." + vendor + ".com/" + game;
    case 6: return "https://play.google.com/store/apps/details?id=com." + vendor + "." + game + "game";
    case 7: return std::string("graph.") + "facebook" + ".com";
    case 8: return std::to_string(2) + "." + std::to_string(12);
    case 9: return "public_profile" + std::string(",") + "user_friends";
    default: return "";
    }
}

// Resets the manager's own fields, but not the time source or the scene layers switch, which are
// separate statics that a test has to restore itself. The running scene is left alone too.
void GameManager::resetForTests() {
    mapWorld = nullptr;
    playWindow = nullptr;
    currentScene = -1;
    isGameSocial = false;
    activeLevel = 0;
    mainUser.reset();
    friends.clear();
    lastScoreAchieved = 0;
    achievedGoals = 0;
    gameScenePointer = nullptr;
    lastSaveStored = true;
    // Stands for no stored save yet. AppDelegate accepts only frames from 0 up as a save made on
    // the way out, so after a reset quitting saves again.
    lastStoredSaveFrame = -1;
    mainUserIsFresh = false;
    saveFailureReported = false;
}
