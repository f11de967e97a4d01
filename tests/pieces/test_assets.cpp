// Strict asset checks: every piece kind, built and animated, opens only assets the manifest lists.
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "PiecesFixture.h"
#include "scene/BubbleLock.h"
#include "scene/BubbleObject.h"
#include "scene/ColorTile.h"
#include "scene/PearlObject.h"
#include "scene/TimeBombObject.h"

using namespace platform;

namespace {

using AssetsTest = PiecesTest;

// Every name of the manifest: frames by their frame name, files, fonts and sounds by their path.
std::set<std::string> manifestNames() {
    // If the manifest cannot be opened, the loop never runs and the set stays empty; the size
    // check in the test below catches that.
    std::set<std::string> names;
    std::ifstream in(std::string(FIZZ_SOURCE_DIR) + "/assets/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind, first;
        fields >> kind >> first;
        std::string rest;
        std::getline(fields, rest);
        // Reading up to the first blank leaves that blank at the front of the rest, so one is
        // removed before the name is used.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        // For a frame the second field is dropped and the rest is the name. For other kinds a path
        // may contain a blank: "Motion Streak/a.png" is split into "Motion" and "Streak/a.png" and
        // joined again here.
        if (kind == "frame") names.insert(rest);
        else names.insert(rest.empty() ? first : first + " " + rest);
    }
    return names;
}

TEST_F(AssetsTest, EveryPieceKindBuildsAndAnimatesWithListedAssetsOnly) {
    FileUtils::getInstance()->clearMissing();
    // The list of opened assets keeps growing, so its length is noted now and the check later
    // skips what the fixture opened.
    const std::size_t openedBefore = FileUtils::getInstance()->getOpened().size();
    for (int color = 1; color <= 4; ++color) {
        for (int type = 1; type <= 6; ++type) {
            BubbleObject* b = BubbleObject::create(color, 2);
            ASSERT_NE(b, nullptr);
            b->setBubbleType(1);
            b->setPosition(cell(4, 4));
            pieces->addChild(b, 10);
            // Each of the 24 bubbles starts as type 1, so types 2 to 6 are reached by an upgrade
            // and load the overlay that belongs to it.
            if (type > 1) b->UpgradeBubble(type);
            b->setRowColForSameColorBubbles({101, 208});
            b->ActivateBubble();
            b->Vibrate();
            b->DanceMove(0);
            b->DanceMove(0);
            // The level 2 lock takes two unlocks. The second waits 0.7 s because the first runs
            // for 0.6 s.
            b->LockBubble(0, 2);
            b->UnlockBubble(0);
            b->UnlockBubble(0.7f);
            b->activateBubbleForExplodingSpecial(0);
            b->RemoveBubble(1.5f);
        }
    }
    PearlObject* pearl = PearlObject::create();
    ASSERT_NE(pearl, nullptr);
    pieces->addChild(pearl);
    pearl->RemovePearl(0);
    TimeBombObject* bomb = TimeBombObject::create(3);
    ASSERT_NE(bomb, nullptr);
    pieces->addChild(bomb);
    bomb->Explode(0);
    for (int color = 1; color <= 4; ++color) {
        ColorTile* tileNode = ColorTile::create(color, 2);
        ASSERT_NE(tileNode, nullptr);
        pieces->addChild(tileNode);
        tileNode->reduceNumberOfMoves(0);
        tileNode->finishAndExplode(0);
    }
    // Delayed steps may open their assets only when they run, so time has to pass before the list
    // is read.
    advance(6.f);
    EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());

    const std::set<std::string> listed = manifestNames();
    // Guards against a manifest that is absent or read wrongly, which would otherwise report every
    // used asset as unlisted.
    ASSERT_GT(listed.size(), 100u);
    const auto& opened = FileUtils::getInstance()->getOpened();
    std::set<std::string> used(opened.begin() + long(openedBefore), opened.end());
    for (const std::string& name : used) EXPECT_TRUE(listed.count(name)) << name << " is not in the manifest";
    // Checking that used names are listed would also pass if an effect never ran. These names
    // prove that the locks, trails and particles were really reached.
    for (const char* expected :
         {"lock/ul.png", "lock/ur.png", "lock/br.png", "lock/bl.png", "AuxiliarySprites/WhiteRegion.png",
          "Motion Streak/BombTarHead.png", "Motion Streak/BombTarTail.png", "Motion Streak/motion_tail_b1.png",
          "Motion Streak/motion_head_b4.png", "ParticleEffects/bubble_remove.png"})
        EXPECT_TRUE(used.count(expected)) << expected << " was not opened";
    for (const char* sound : {"Sounds/BubbleUpgrade.wav", "Sounds/BubbleUnlock.wav", "Sounds/BubbleSwoosh.wav",
                              "Sounds/BubbleCircular.wav", "Sounds/BubbleColorKiller.wav", "Sounds/BubblePop.wav",
                              "Sounds/Pearl.wav", "Sounds/Bomb.wav"}) {
        EXPECT_TRUE(listed.count(sound)) << sound;
        EXPECT_GT(played(sound), 0) << sound;
    }
}

} // namespace
