// The live decorations of the level map: sea weeds along the edges and across the stage gates,
// each stage's characters (silhouettes while the stage is closed), passing fish and the clouds
// above the sea.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "map/LayerMapWorld.h"
#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/core/Random.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Sprite.h"

using namespace platform;

namespace {

// Eased with sine in-out.
ActionInterval* sine(ActionInterval* a) { return EaseSineInOut::create(a); }

// A looping back-and-forth of two eased actions.
Action* pingPong(ActionInterval* there, ActionInterval* back) {
    // The two halves must cancel out or name absolute targets. With relative moves that do not sum
    // to zero, the node would creep a little further on each round.
    return RepeatForever::create(Sequence::create(sine(there), sine(back)));
}

// Seconds in [lo, hi) from the cosmetic random stream.
float randomSeconds(float lo, float hi) {
    // The roll is cut to whole thousandths, so hi itself is not reached. For 1.8 to 2.6 a roll of
    // 500 gives 1.8 + 0.8 * 0.5 = 2.2.
    return lo + (hi - lo) * float(Random::cosmetic().mod(1000)) / 1000.f;
}

// Starts a looping action made by make() after a delay, so that neighbours do not move in step.
void runLater(Node* node, float delay, std::function<Action*()> make) {
    // The endless action is started from a callback and not put in the sequence itself, as it has
    // no end for a sequence to wait for. make() runs only once the delay is over, so whatever it
    // reads from the node is read then.
    node->runAction(Sequence::create(DelayTime::create(delay),
                                     CallFunc::create([node, make = std::move(make)] { node->runAction(make()); })));
}

// A sprite placed in a stage holder at fractions of its size.
Sprite* place(Node* holder, Sprite* s, const Size& size, float fx, float fy, float scale, int z = 0) {
    // A picture that did not load passes through as null, so callers test the result before adding
    // parts or motion to it.
    if (!s) return nullptr;
    s->setPosition(fx * size.width, fy * size.height);
    s->setScale(scale);
    holder->addChild(s, z);
    return s;
}

// Swims a node across the stage and back for ever, turning round at each side.
void swimAcross(Node* swimmer, float fromX, float toX, float seconds, float delay) {
    // Height and scale are read once, here, so the caller sets both before this call. The moves
    // below go to absolute points, and a later change of height would be overwritten.
    const float y = swimmer->getPositionY();
    const float sx = std::fabs(swimmer->getScaleX());
    // The swimmer waits out its delay at its starting side, not where it was placed.
    swimmer->setPositionX(fromX);
    // The first leg runs with a positive x scale whichever way it goes, and the sign changes on
    // arrival. Callers put both ends outside the stage, so the turn happens past its edge. A node
    // with children is mirrored as a whole.
    runLater(swimmer, delay, [=]() -> Action* {
        auto* turnBack = CallFunc::create([swimmer, sx] { swimmer->setScaleX(-sx); });
        auto* turnAgain = CallFunc::create([swimmer, sx] { swimmer->setScaleX(sx); });
        return RepeatForever::create(Sequence::create(sine(MoveTo::create(seconds, Vec2(toX, y))), turnBack,
                                                      sine(MoveTo::create(seconds, Vec2(fromX, y))), turnAgain));
    });
}

// Gentle up-and-down bobbing.
void bob(Node* node, float height, float seconds) {
    node->runAction(pingPong(MoveBy::create(seconds, Vec2(0, height)), MoveBy::create(seconds, Vec2(0, -height))));
}

// Gentle rocking around the anchor.
void rock(Node* node, float degrees, float seconds) {
    // Starting at one extreme makes the first swing as wide as the later ones. Any rotation the
    // node had before is lost, since the swings go to absolute angles.
    node->setRotation(-degrees);
    node->runAction(pingPong(RotateTo::create(seconds, degrees), RotateTo::create(seconds, -degrees)));
}

} // namespace

// Builds a column that rises along y from the node's own origin, leaving the caller to place, turn
// and attach it. A count of zero gives an empty node, not null.
Node* LayerMapWorld::createSeaWeedBorder(int count, float spacing) {
    Node* border = Node::create();
    Random& rng = Random::cosmetic();
    for (int i = 0; i < count; ++i) {
        // On average one weed in three takes the first picture, which is then tinted green.
        const bool pale = rng.mod(3) == 2;
        Sprite* weed = Sprite::create(pale ? "mainmenu/sea_weed1.png" : "mainmenu/sea_weed2.png");
        // The height comes from the index, so a weed that fails to load leaves a gap and the
        // others keep their places.
        if (!weed) continue;
        if (pale) weed->setColor({125, 200, 125});
        weed->setFlippedX(i % 2 == 1);
        weed->setScale(0.75f);
        weed->setPosition(0, float(i) * spacing);
        // The start is held back by 0 to 0.99 seconds. The four skews then take 1.5 + 1 + 2 + 2.5
        // = 7 seconds and name absolute angles, so each round sets out from the pose the last one
        // ended in.
        runLater(weed, float(rng.mod(100)) / 100.f, [] {
            return RepeatForever::create(Sequence::create(
                sine(SkewTo::create(1.5f, 6.5f, 0.6f)), sine(SkewTo::create(1.f, 0, 0)),
                sine(SkewTo::create(2.f, 12.f, 2.f)), sine(SkewTo::create(2.5f, 0, -2.1f))));
        });
        // The draw order falls as the weeds rise, so each one stands in front of the foot of the
        // next one up.
        border->addChild(weed, 1000 - i);
    }
    return border;
}

// The point is in the parent's own unscaled coordinates, and the parent's scale and turning act on
// the smoke too. A description that does not load leaves neither a child nor an entry in smokes_.
ParticleSystem* LayerMapWorld::addSmoke(Node* parent, const std::string& plist, const Vec2& at, float scale) {
    ParticleSystem* smoke = ParticleSystem::create(plist);
    if (!smoke) return nullptr;
    smoke->setPosition(at);
    smoke->setScale(scale);
    parent->addChild(smoke, 5);
    smokes_.push_back(smoke);
    return smoke;
}

// Gives back a holder in all cases, for the caller to attach. The passing fish go in whether the
// stage is open or closed; after them come either the shapes or the stage's own characters.
Node* LayerMapWorld::createMapItems(int stage, bool open, const Size& size) {
    Node* holder = Node::create();
    holder->setContentSize(size);
    addSwimmingFish(holder, size, stage);
    if (!open) {
        addClosedStageItems(holder, size, stage);
        return holder;
    }
    // Stages count from 0 here. An open stage outside 0 to 5 keeps just the passing fish.
    switch (stage) {
    case 0: addStage0Items(holder, size); break;
    case 1: addStage1Items(holder, size); break;
    case 2: addStage2Items(holder, size); break;
    case 3: addStage3Items(holder, size); break;
    case 4: addStage4Items(holder, size); break;
    case 5: addStage5Items(holder, size); break;
    default: break;
    }
    return holder;
}

void LayerMapWorld::addSwimmingFish(Node* holder, const Size& size, int stage) {
    // Two pale fish cross every stage at their own heights and speeds.
    const float heights[2] = {0.33f + 0.05f * float(stage % 3), 0.93f - 0.04f * float(stage % 2)};
    for (int i = 0; i < 2; ++i) {
        // The x of 0 is only a placeholder, as swimAcross moves the fish to its starting side. The
        // negative depth keeps the fish behind the characters.
        Sprite* fish = place(holder, Sprite::create("mainmenu/fish.png"), size, 0, heights[i], 0.7f - 0.2f * float(i), -2);
        if (!fish) continue;
        fish->setOpacity(75);
        // On stage 2 the crossings take 17 + 2 = 19 and 23 + 2 = 25 seconds, with the second fish
        // setting out 3 seconds later.
        swimAcross(fish, -0.1f * size.width, 1.1f * size.width, 17.f + 6.f * float(i) + float(stage), 3.f * float(i));
    }
}

void LayerMapWorld::addStage0Items(Node* holder, const Size& size) {
    // A far-off silhouette drifting above the reef.
    if (Sprite* far = place(holder, Sprite::create("mainmenu/silh1.png"), size, 0.62f, 0.93f, 0.9f, -3)) {
        far->setOpacity(70);
        // The drift is relative and cancels out, so the silhouette is back where it started after
        // 18 seconds.
        far->runAction(pingPong(MoveBy::create(9.f, Vec2(0.12f * size.width, 0)),
                                MoveBy::create(9.f, Vec2(-0.12f * size.width, 0))));
    }
    // Corals swaying on the sand.
    const float corals[][3] = {{0.08f, 0.1f, 0.55f}, {0.55f, 0.06f, 0.45f}, {0.93f, 0.12f, 0.6f}};
    for (const auto& c : corals) {
        Sprite* coral = place(holder, frameSprite("stage01_coral.png"), size, c[0], c[1], c[2]);
        if (!coral) continue;
        // The anchor moves close to the foot so that the sway leaves the base still. It also means
        // the foot, not the middle, now sits at the placed point.
        coral->setAnchorPoint({0.5f, 0.05f});
        const float d = randomSeconds(1.8f, 2.6f);
        coral->runAction(pingPong(SkewTo::create(d, 4.f, 0), SkewTo::create(d, -4.f, 0)));
    }
    // A school of fish with wagging tails and flapping fins, swimming across below the levels.
    Node* school = Node::create();
    // The height has to be set before swimAcross reads it. The x is replaced there.
    school->setPosition(0, 0.27f * size.height);
    holder->addChild(school, 1);
    // Each row holds an offset from the leader, in fractions of the stage, and a scale. The
    // followers sit at negative x, behind the leader on the way right, and mirroring the school
    // keeps them behind on the way back.
    const float members[][3] = {{0, 0, 0.55f}, {-0.09f, 0.05f, 0.45f}, {-0.1f, -0.05f, 0.5f}, {-0.19f, 0.01f, 0.4f}};
    for (const auto& m : members) {
        Sprite* body = frameSprite("stage01_fish_body.png");
        if (!body) continue;
        // Tail and fin are placed by the body's unscaled size, because the body's scale applies to
        // its children as well. The leader's tail thus shows at 0.55 * 0.8 = 0.44.
        const Size b = body->getContentSize();
        body->setPosition(m[0] * size.width, m[1] * size.height);
        body->setScale(m[2]);
        if (Sprite* tail = frameSprite("stage01_fish_tail.png")) {
            // The anchor is the middle of the tail's right edge, so it wags about the point where
            // it meets the body.
            tail->setAnchorPoint({1.f, 0.5f});
            tail->setPosition(0.12f * b.width, 0.5f * b.height);
            tail->setScale(0.8f);
            body->addChild(tail, -1);
            const float d = randomSeconds(0.2f, 0.3f);
            tail->runAction(pingPong(RotateTo::create(d, 18.f), RotateTo::create(d, -18.f)));
        }
        if (Sprite* fin = frameSprite("stage01_fish_fin.png")) {
            fin->setAnchorPoint({0.2f, 0.1f});
            fin->setPosition(0.45f * b.width, 0.78f * b.height);
            body->addChild(fin, 1);
            fin->runAction(pingPong(ScaleTo::create(0.35f, 1.f, 0.55f), ScaleTo::create(0.35f, 1.f, 1.f)));
        }
        // Each member drifts a little within the school.
        const float d = randomSeconds(1.2f, 2.f);
        // This moves the body within the school node, so it adds to the crossing, which moves only
        // the school.
        body->runAction(pingPong(MoveBy::create(d, Vec2(8, 10)), MoveBy::create(d, Vec2(-8, -10))));
        school->addChild(body);
    }
    swimAcross(school, -0.15f * size.width, 1.2f * size.width, 14.f, 0.5f);
}

void LayerMapWorld::addStage1Items(Node* holder, const Size& size) {
    // The wreck rests in the open water on the left, rocking slowly, its pipe smoking.
    if (Sprite* wreck = place(holder, frameSprite("stage02_shipwreck.png"), size, 0.31f, 0.47f, 0.75f)) {
        // Pipe and smoke hang from the wreck as children and so lean with it.
        rock(wreck, 1.5f, 4.f);
        const Size w = wreck->getContentSize();
        if (Sprite* pipe = frameSprite("stage02_pipe.png")) {
            pipe->setAnchorPoint({0.5f, 0});
            pipe->setPosition(0.62f * w.width, 0.72f * w.height);
            pipe->setScale(0.7f);
            wreck->addChild(pipe, -1);
            const Size p = pipe->getContentSize();
            // The smoke leaves from the middle of the pipe's top edge, in the pipe's own
            // coordinates.
            addSmoke(pipe, "maps/map_items/smoke_pipe.plist", Vec2(0.5f * p.width, p.height), 1.f);
        }
    }
    // The octopus on the wreck's deck blinks and waves its knife.
    if (Sprite* octopus = place(holder, frameSprite("stage02_octopus.png"), size, 0.14f, 0.62f, 0.5f, 1)) {
        bob(octopus, 14.f, 1.6f);
        const Size o = octopus->getContentSize();
        if (Sprite* lids = frameSprite("stage02_octopus_lids.png")) {
            lids->setPosition(0.5f * o.width, 0.62f * o.height);
            // The lids start hidden and the loop begins with its wait, so the first blink comes
            // after 2.6 seconds and lasts 0.15.
            lids->setVisible(false);
            octopus->addChild(lids, 2);
            lids->runAction(RepeatForever::create(Sequence::create(DelayTime::create(2.6f), Show::create(),
                                                                   DelayTime::create(0.15f), Hide::create())));
        }
        if (Sprite* knife = frameSprite("stage02_knife.png")) {
            knife->setAnchorPoint({0.5f, 0.05f});
            knife->setPosition(0.92f * o.width, 0.3f * o.height);
            octopus->addChild(knife, 1);
            // The anchor near the knife's lower end is the pivot, so the upper end sweeps through
            // 50 degrees while the octopus carries the knife up and down.
            rock(knife, 25.f, 0.6f);
        }
    }
    // A skeleton on the floor nods now and then.
    if (Sprite* bones = place(holder, frameSprite("stage02_skeleton.png"), size, 0.86f, 0.1f, 0.6f)) {
        bones->runAction(RepeatForever::create(Sequence::create(DelayTime::create(3.f), sine(RotateTo::create(0.3f, -6.f)),
                                                                sine(RotateTo::create(0.4f, 0)))));
    }
}

void LayerMapWorld::addStage2Items(Node* holder, const Size& size) {
    // A submarine cruises the open band between the level rows, its propeller turning.
    if (Sprite* sub = place(holder, frameSprite("stage03_submarine.png"), size, 0, 0.58f, 0.7f, 1)) {
        const Size s = sub->getContentSize();
        if (Sprite* prop = frameSprite("stage03_propeller.png")) {
            prop->setPosition(0.02f * s.width, 0.4f * s.height);
            sub->addChild(prop, -1);
            // Squeezing the height to 0.15 and back in 0.16 seconds gives the look of a spin seen
            // from the side, with no rotation.
            prop->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.08f, 1.f, 0.15f),
                                                                   ScaleTo::create(0.08f, 1.f, 1.f))));
        }
        // The smoke starts just outside the submarine's left edge. As a child it changes sides
        // when swimAcross mirrors the submarine.
        addSmoke(sub, "maps/map_items/smoke_submarine.plist", Vec2(-0.02f * s.width, 0.4f * s.height), 1.f);
        swimAcross(sub, -0.25f * size.width, 1.25f * size.width, 22.f, 0);
    }
    // A diver floats about on the right, tilting as he goes.
    if (Sprite* diver = place(holder, frameSprite("stage03_diver.png"), size, 0.82f, 0.6f, 0.55f, 2)) {
        const float w = size.width;
        // The path starts and ends at zero offset, so the loop closes without a jump. Both axes
        // are measured in stage widths, which keeps its form whatever the height; its third point
        // lies at 0.82 - 0.2 = 0.62 of the width.
        diver->runAction(RepeatForever::create(CardinalSplineBy::create(
            12.f, {Vec2(0, 0), Vec2(-0.12f * w, 0.05f * w), Vec2(-0.2f * w, -0.03f * w), Vec2(-0.06f * w, -0.06f * w), Vec2(0, 0)},
            0.4f)));
        // Rocking changes only the rotation and the path only the position, so the two can run
        // together.
        rock(diver, 8.f, 2.5f);
    }
    // A masked crab scuttles along the floor.
    if (Sprite* crab = place(holder, frameSprite("stage03_crab_masked.png"), size, 0.2f, 0.085f, 0.55f, 1)) {
        // Twelve small hops cover 0.3 of the width, taking the crab from 0.2 to 0.5 and back. With
        // the pauses a round lasts 8.5 seconds.
        auto* scuttle = Sequence::create(JumpBy::create(3.f, Vec2(0.3f * size.width, 0), 6.f, 12), DelayTime::create(1.f),
                                         JumpBy::create(3.f, Vec2(-0.3f * size.width, 0), 6.f, 12), DelayTime::create(1.5f));
        crab->runAction(RepeatForever::create(scuttle));
    }
}

void LayerMapWorld::addStage3Items(Node* holder, const Size& size) {
    // Balloon bunches carrying a lobster and a crab, swinging as they drift up and down.
    struct Flight {
        float x, y;
        const char* rider;
        float seconds;
    };
    const Flight flights[] = {{0.28f, 0.36f, "stage04_lobster.png", 3.2f}, {0.76f, 0.33f, "stage04_crab.png", 2.7f}};
    for (const Flight& f : flights) {
        // The node's origin is the knot of the bunch: balloons stand on it by their bottom edge
        // and the rider hangs from it by its top edge, so both swing about one point.
        Node* flight = Node::create();
        flight->setPosition(f.x * size.width, f.y * size.height);
        holder->addChild(flight, 1);
        for (int b = 0; b < 3; ++b) {
            Sprite* balloon = frameSprite("stage04_balloon.png");
            if (!balloon) continue;
            balloon->setAnchorPoint({0.5f, 0});
            // b - 1 runs through -1, 0 and 1, which fans the balloons out to -34, 0 and 34 points
            // with tilts of -14, 0 and 14 degrees. The middle one is drawn in front.
            balloon->setPosition(float(b - 1) * 34.f, 0);
            balloon->setRotation(float(b - 1) * 14.f);
            balloon->setScale(0.55f);
            const Color3B colours[3] = {{255, 120, 120}, {255, 230, 110}, {130, 200, 255}};
            balloon->setColor(colours[b]);
            flight->addChild(balloon, b == 1 ? 1 : 0);
        }
        if (Sprite* rider = frameSprite(f.rider)) {
            rider->setAnchorPoint({0.5f, 1});
            rider->setScale(0.55f);
            flight->addChild(rider, 2);
            rock(rider, 7.f, f.seconds / 2);
        }
        // One time sets all three paces. For the lobster the bob takes 3.2 seconds each way, the
        // swing 2.4 and the rider's own rocking 1.6, so they do not simply move as one.
        bob(flight, 30.f, f.seconds);
        rock(flight, 4.f, f.seconds * 0.75f);
    }
    // Loose balloons rise through the stage and start again from the floor.
    for (int i = 0; i < 3; ++i) {
        Sprite* balloon = place(holder, frameSprite("stage04_balloon.png"), size, 0.12f + 0.38f * float(i), -0.05f, 0.35f, -1);
        if (!balloon) continue;
        balloon->setOpacity(200);
        balloon->setColor(i == 1 ? Color3B(255, 170, 220) : Color3B(170, 255, 200));
        const float seconds = 11.f + 2.f * float(i);
        // The start is kept for the jump back at the end of each rise; without that, the relative
        // moves would carry the balloon ever higher. The rise goes from -0.05 to 1.05 of the
        // height, so the jump comes above the top.
        const Vec2 start = balloon->getPosition();
        const Vec2 rise(0.05f * size.width, 1.1f * size.height);
        runLater(balloon, 2.5f * float(i), [=] {
            return RepeatForever::create(Sequence::create(MoveBy::create(seconds, rise), Place::create(start)));
        });
    }
}

void LayerMapWorld::addStage4Items(Node* holder, const Size& size) {
    // Eels slither across the open water, bending as they go.
    const float eels[][2] = {{0.64f, 26.f}, {0.34f, 31.f}};
    for (int i = 0; i < 2; ++i) {
        Sprite* eel = place(holder, frameSprite("stage05_eel.png"), size, 0, eels[i][0], 0.8f, 1);
        if (!eel) continue;
        // The bending touches only the skew, so it does not disturb the position and x scale that
        // swimAcross drives.
        eel->runAction(pingPong(SkewTo::create(0.6f, 10.f, 3.f), SkewTo::create(0.6f, -10.f, -3.f)));
        swimAcross(eel, 1.2f * size.width, -0.2f * size.width, eels[i][1] / 2, 4.f * float(i));
    }
    // Lamps on the floor whose bolts flicker at their own pace.
    const float lamps[] = {0.07f, 0.43f, 0.79f};
    for (float x : lamps) {
        Sprite* lamp = place(holder, frameSprite("stage05_lamp.png"), size, x, 0.06f, 0.55f);
        if (!lamp) continue;
        lamp->setAnchorPoint({0.5f, 0});
        const Size l = lamp->getContentSize();
        for (int side = -1; side <= 1; side += 2) {
            Sprite* bolt = frameSprite("stage05_bolt.png");
            if (!bolt) continue;
            // The sides -1 and 1 put the bolts at 0.05 and 0.95 of the lamp's width, just above
            // its top, tilted opposite ways.
            bolt->setPosition(0.5f * l.width + float(side) * 0.45f * l.width, 1.02f * l.height);
            bolt->setRotation(float(side) * 20.f);
            bolt->setOpacity(0);
            lamp->addChild(bolt, 1);
            // The wait is drawn once for each bolt and kept for all its rounds. A double flash of
            // 0.42 seconds follows it, so a wait of 0.6 repeats after 1.02 seconds.
            const float wait = randomSeconds(0.6f, 2.2f);
            bolt->runAction(RepeatForever::create(Sequence::create(DelayTime::create(wait), FadeIn::create(0.05f),
                                                                   DelayTime::create(0.08f), FadeOut::create(0.05f),
                                                                   FadeIn::create(0.04f), FadeOut::create(0.2f))));
        }
    }
}

void LayerMapWorld::addStage5Items(Node* holder, const Size& size) {
    // The deep's one dweller: a great silhouette that drifts and fades in the dark.
    if (Sprite* shadow = place(holder, frameSprite("stage06_silhouette.png"), size, 0.25f, 0.38f, 1.1f)) {
        shadow->runAction(pingPong(MoveBy::create(7.f, Vec2(0.08f * size.width, 0.04f * size.height)),
                                   MoveBy::create(7.f, Vec2(-0.08f * size.width, -0.04f * size.height))));
        // Drift and fade change different properties and run side by side. Their rounds of 14 and
        // 8 seconds line up again only after 56.
        shadow->runAction(pingPong(FadeTo::create(4.f, 140), FadeTo::create(4.f, 255)));
    }
}

void LayerMapWorld::addClosedStageItems(Node* holder, const Size& size, int stage) {
    // A closed stage shows only the shapes of what waits in it.
    struct Shape {
        const char* picture;
        float x, y, scale;
    };
    std::vector<Shape> shapes;
    // Stages without a case of their own, 0 and 5 among them, share the fish shape. The wreck's
    // shape has the same place as the wreck itself in the open stage; the scales differ because
    // these are other pictures.
    switch (stage) {
    case 1: shapes = {{"maps/map_items_silh/wreck_silh_lq.png", 0.31f, 0.47f, 1.4f},
                      {"maps/map_items_silh/octopus_silh_lq.png", 0.14f, 0.66f, 0.7f}}; break;
    case 2: shapes = {{"maps/map_items_silh/submarine_silh_lq.png", 0.45f, 0.58f, 1.2f}}; break;
    case 3: shapes = {{"maps/map_items_silh/balloon_silh_lq.png", 0.28f, 0.4f, 0.9f},
                      {"maps/map_items_silh/balloon_silh_lq.png", 0.76f, 0.37f, 0.8f}}; break;
    case 4: shapes = {{"maps/map_items_silh/eel_silh_lq.png", 0.6f, 0.62f, 1.1f}}; break;
    default: shapes = {{"maps/map_items_silh/fish_silh_lq.png", 0.27f, 0.4f, 1.4f}}; break;
    }
    for (const Shape& s : shapes) {
        Sprite* shape = place(holder, Sprite::create(s.picture), size, s.x, s.y, s.scale);
        if (!shape) continue;
        shape->setOpacity(170);
        // Each shape draws its own pace, so the two balloons of stage 3 are unlikely to bob in
        // step.
        bob(shape, 12.f, randomSeconds(2.5f, 3.5f));
    }
}

void LayerMapWorld::addClouds() {
    // Clouds drift over the surface at the top of the map, each at its own height and pace.
    const float W = getStageWidth();
    // The map is taken as a stack of square stages, each as high as it is wide, so this is the
    // height of the sea's surface.
    const float top = float(kStageCount) * W;
    for (int i = 0; i < 7; ++i) {
        Sprite* cloud = Sprite::create("maps/newmap/cloud.png");
        // All clouds use the same picture, so when it does not load there is no point in trying
        // the rest.
        if (!cloud) return;
        const float scale = 0.6f + 0.1f * float(i % 3);
        cloud->setScale(scale);
        cloud->setColor({uint8_t(225 + 4 * i), 240, 255});
        // The last cloud gets 190 + 54 = 244 here and 225 + 24 = 249 for red. With more than eight
        // clouds both sums would pass 255 and wrap round in the byte.
        cloud->setOpacity(uint8_t(190 + 9 * i));
        // Stepping by three modulo five gives 0, 3, 1, 4, 2, 0, 3, which scatters the heights so
        // that the clouds do not form a staircase. They lie 0.03 to 0.118 stage widths below the
        // top.
        const float y = top - (0.03f + 0.022f * float((i * 3) % 5)) * W;
        // The clouds begin spread from -0.15 to about 0.96 of the width, so the sky is filled from
        // the start.
        const float x = (float(i) / 7.f) * 1.3f * W - 0.15f * W;
        cloud->setPosition(x, y);
        getMapContent()->addChild(cloud, kCloudZ);
        // Across to the right edge, then back in from the left, for ever.
        const float speed = 14.f + 3.f * float(i % 4);
        const float right = 1.2f * W;
        const float left = -0.2f * W;
        // The first leg is shorter than a full lap, so its time comes from its distance to keep
        // the pace even. With W at 700 the first cloud needs 945 / 14 = 67.5 seconds, and 70 for
        // each lap after.
        cloud->runAction(MoveTo::create((right - x) / speed, Vec2(right, y)));
        // The delay equals the time of the first leg, so the loop takes over as the cloud arrives.
        // Its jump to the left goes from one point outside the stage to another, 0.2 widths beyond
        // either edge.
        runLater(cloud, (right - x) / speed, [=] {
            return RepeatForever::create(
                Sequence::create(Place::create(Vec2(left, y)), MoveTo::create((right - left) / speed, Vec2(right, y))));
        });
    }
}
