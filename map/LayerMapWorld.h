#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace platform {
class ClippingNode;
class Event;
class ParticleSystem;
class Sprite;
class Touch;
} // namespace platform

class GameButtonGroup;
class LayerMapButtons;
class LayerPlayWindow;
class Player;
class Zoomable;

// The scrolling underwater map of the level-map scene: six square stages stacked bottom to top,
// the 70 level bubbles joined by ropes, the main user's marker at the highest unlocked level, the
// friends' pictures at theirs, stage gates, live decorations per stage and the celebration after a
// win. Its content pans and zooms inside a Zoomable; touching an unlocked bubble opens the play window.
class LayerMapWorld : public platform::LayerColor {
public:
    // Number of level spots on the map.
    static constexpr int kLevelCount = 70;
    // Number of stages.
    static constexpr int kStageCount = 6;
    // Depths inside the map content.
    static constexpr int kStageBackgroundZ = -30;
    static constexpr int kWavesZ = -20;
    static constexpr int kDividerZ = -10;
    static constexpr int kItemsZ = -6;
    static constexpr int kRopeZ = 10;
    static constexpr int kGlowZ = 20;
    static constexpr int kLevelZ = 30;
    static constexpr int kGreyRopeZ = 31;
    static constexpr int kCoverZ = 32;
    static constexpr int kGateParticleZ = 37;
    static constexpr int kFriendZ = 50;
    static constexpr int kMarkerZ = 100;
    static constexpr int kGateZ = 100;
    static constexpr int kBorderZ = 1000;
    static constexpr int kCloudZ = 2000;
    // Seconds after a level's celebration starts until the ask-to-rate or ask-to-connect window drops in.
    static constexpr float kAskDelay = 4.f;

    // A map for the main user's progress (the sheets of the open stages are loaded).
    static LayerMapWorld* create();
    bool init() override;
    ~LayerMapWorld() override;
    // Fills the background colour only where no open stage's opaque picture covers it.
    void draw(platform::Renderer& renderer, const platform::AffineTransform& transform,
              const platform::Color4B& color) override;

    // The play window this map opens (a sibling layer of the scene; not owned).
    void setPlayWindow(LayerPlayWindow* window) { playWindow_ = window; }
    // The overlay whose coin box receives the coins of a win's new stars.
    void setMapButtons(LayerMapButtons* buttons) { mapButtons_ = buttons; }

    // Camera travel: from one level's view to another's after delay seconds (from -1: the bottom-left).
    void moveToLevel(int from, int to, float delay);
    // Draws the stars of the won levels and, for level >= 0, plays the celebration of that win.
    void popUpStars(int level, bool newLevelUnlocked);
    // The number of stars the last win added (set before the map celebrates it).
    void setNewStarsCount(int stars) { starsGained_ = stars < 0 ? 0 : stars; }
    int getNewStarsCount() const { return starsGained_; }
    // The opening of the gate at the top of a stage.
    void unlockStageDivider(int stage);
    // The rope from a level to the next one (grey unless coloured), added at depth z.
    platform::Sprite* addRopes(int level, bool coloured, int z);
    // The decorations of one stage, open or closed, in a node of the stage's size.
    platform::Node* createMapItems(int stage, bool open, const platform::Size& size);
    // A column of swaying sea weeds, count of them at spacing points.
    platform::Node* createSeaWeedBorder(int count, float spacing);
    // Screen position of the level celebrated last (the coins of a win fly from it).
    platform::Vec2 getCountryXYPosition() const;
    // Restarts the smoke of the decorations.
    void resetSmoke();

    // Position of a level spot as fractions of the stage width.
    static platform::Vec2 levelFraction(int level);
    // The stage a level lies in.
    static int stageOfLevel(int level);
    // Position of a level spot in the map's own points.
    platform::Vec2 getLevelPosition(int level) const;
    // Width of one stage in points.
    float getStageWidth() const { return stageWidth_; }
    // The stage of the main user's highest unlocked level.
    int getActiveStage() const { return activeStage_; }
    // The pan-and-zoom container and the map content inside it.
    Zoomable* getZoomable() const { return zoomable_; }
    platform::Node* getMapContent() const;
    // The buttons of the unlocked levels.
    GameButtonGroup* getLevelButtons() const { return levelButtons_.get(); }
    // The gate at the top of a stage (null for the top stage).
    platform::Node* getStageGate(int stage) const;
    // The main user's marker and the glow behind the current level.
    platform::Node* getMarker() const { return marker_; }
    platform::Node* getGlow() const { return glow_; }
    // The level celebrated last (-1 before any).
    int getCelebratedLevel() const { return celebratedLevel_; }

    // Touch handlers (fingers 0 and 1 pan and zoom; other ids are the desktop wheel's pinch).
    bool onTouchBegan(platform::Touch* touch, platform::Event* event);
    void onTouchMoved(platform::Touch* touch, platform::Event* event);
    void onTouchEnded(platform::Touch* touch, platform::Event* event);
    void onTouchCancelled(platform::Touch* touch, platform::Event* event);

private:
    // A touch that is not a finger of the map (the desktop turns the wheel into a short pinch of two).
    struct ExtraTouch {
        int id = -1;
        platform::Vec2 last;
    };

    void buildStages();
    void buildRopes();
    void buildLevelButtons();
    void buildMarkerAndGlow();
    void buildFriends();
    void buildBorders();
    void buildDecorations();
    // The picture of a player with its frame, scaled to height points, anchored at anchor.
    platform::Sprite* createPlayerPicture(const Player& player, float height, const platform::Vec2& anchor) const;
    // Where the gate of a stage rests, open or closed.
    platform::Vec2 gatePosition(int stage, bool open) const;
    // Opens the play window for a level, or the no-more-levels notice past the last playable one.
    void openLevel(int level);
    // Stars the main user holds on a level (0 to 3).
    int starsOnLevel(int level) const;
    // A sprite of a map-sheet frame or a picture file.
    static platform::Sprite* frameSprite(const std::string& name);

    // Decorations of each stage (in MapDecorations.cpp).
    void addSwimmingFish(platform::Node* holder, const platform::Size& size, int stage);
    void addStage0Items(platform::Node* holder, const platform::Size& size);
    void addStage1Items(platform::Node* holder, const platform::Size& size);
    void addStage2Items(platform::Node* holder, const platform::Size& size);
    void addStage3Items(platform::Node* holder, const platform::Size& size);
    void addStage4Items(platform::Node* holder, const platform::Size& size);
    void addStage5Items(platform::Node* holder, const platform::Size& size);
    void addClosedStageItems(platform::Node* holder, const platform::Size& size, int stage);
    void addClouds();
    // A smoke emitter that resetSmoke() restarts.
    platform::ParticleSystem* addSmoke(platform::Node* parent, const std::string& plist, const platform::Vec2& at,
                                       float scale);

    float stageWidth_ = 1024;
    int maxLevel_ = 0;
    int activeStage_ = 0;
    int starsGained_ = 0;
    int celebratedLevel_ = -1;
    platform::ClippingNode* content_ = nullptr;
    Zoomable* zoomable_ = nullptr;
    std::unique_ptr<GameButtonGroup> levelButtons_;
    std::array<platform::Node*, kStageCount> gates_{};
    std::array<platform::Node*, kLevelCount> levelNodes_{};
    std::vector<platform::ParticleSystem*> smokes_;
    platform::Node* marker_ = nullptr;
    platform::Node* glow_ = nullptr;
    LayerPlayWindow* playWindow_ = nullptr;
    LayerMapButtons* mapButtons_ = nullptr;
    std::array<ExtraTouch, 2> extra_{};
};
