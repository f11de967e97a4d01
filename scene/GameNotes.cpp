/*
 * Plays short announcements over the board, each described by one row of a constant table. sendIn
 * looks up the row, builds a holder node with a picture or the text panel, and runs a delayed
 * animation that ends by removing the holder. noteDelay and noteDuration read the same table, so a
 * caller can wait exactly as long as a note takes: id 1 needs 1 + 2.5 = 3.5 s. The layer is
 * reached through pInstance, which init sets and the destructor clears.
 */
#include "scene/GameNotes.h"

#include <cmath>

#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/nodes/Sprite.h"

namespace {

// One announcement: picture, anchor, width as a fraction of the screen width, animation, voice, delay.
struct NoteInfo {
    const char* frame;
    platform::Vec2 anchor;
    float widthFraction;
    int animation;
    const char* voice;
    float delay;
};

// Ids start at 1 and the table at 0, so id 5 reads row 4, the one row without a picture. The range
// check must grow with the table.
const NoteInfo* noteFor(int id) {
    static const NoteInfo notes[] = {
        {"Bubbly.png", {0.5f, -0.5f}, 0.5f, 2, "Sounds/vocals/vocal_bubbly.mp3", 1.f},
        {"Marvelous.png", {0.5f, -0.5f}, 0.55f, 2, "Sounds/vocals/vocal_marvelous.mp3", 1.f},
        {"Sensiontional.png", {0.5f, -0.5f}, 0.55f, 2, "Sounds/vocals/vocal_sensentional.mp3", 1.f},
        {"BubbleBlast.png", {0.5f, 0.f}, 0.5f, 2, "Sounds/vocals/vocal_bubbleblast.mp3", 0.f},
        {nullptr, {0.5f, 0.5f}, 0.75f, 1, nullptr, 0.f},
    };
    if (id < 1 || id > 5) return nullptr;
    return &notes[id - 1];
}

} // namespace

GameNotes* GameNotes::pInstance = nullptr;

GameNotes* GameNotes::create() {
    auto* n = new GameNotes();
    if (!n->init()) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool GameNotes::init() {
    if (!Layer::init()) return false;
    pInstance = this;
    return true;
}

GameNotes::~GameNotes() {
    // A newer layer may already have taken over the pointer; clearing it without this check would
    // silence that one.
    if (pInstance == this) pInstance = nullptr;
}

float GameNotes::noteDelay(int noteId) {
    const NoteInfo* n = noteFor(noteId);
    return n ? n->delay : 0.f;
}

float GameNotes::noteDuration(int noteId) {
    const NoteInfo* n = noteFor(noteId);
    if (!n) return 0.f;
    // These sums must match createAction: kind 1 takes 0.44 + 1.32 + 0.44 = 2.2 s, kind 2 takes
    // 0.05 + 0.05 + 2.4 = 2.5 s.
    return n->animation == 1 ? 2.2f : 2.5f;
}

void GameNotes::sendIn(int noteId) {
    using namespace platform;
    log::print("GameNotes::sendIn id=%d", noteId);
    const NoteInfo* info = noteFor(noteId);
    if (!info) return;
    const Size vs = Director::getInstance()->getVisibleSize();
    const float W = vs.width;

    auto* holder = Node::create();
    holder->setCascadeOpacityEnabled(true);
    if (info->frame) {
        auto* picture = Sprite::createWithSpriteFrameName(info->frame);
        if (picture) {
            picture->setAnchorPoint(info->anchor);
            const float w = picture->getContentSize().width;
            // With W = 1000 and a picture 400 wide, a fraction of 0.5 gives scale 1.25, so it
            // covers 500.
            if (w > 0) picture->setScale(info->widthFraction * W / w);
            holder->addChild(picture);
        }
    } else {
        // The shuffle note: a panel with two lines of text.
        auto* panel = Scale9Sprite::create("buttons/holder.png");
        if (panel) {
            const float pw = panel->getContentSize().width;
            panel->setContentSize(Size(pw, pw * 0.5f));
            if (pw > 0) panel->setScale(0.75f * W / pw);
            holder->addChild(panel, 0);
        }
        auto* text = Label::createWithSystemFont(" No Possible Move!\n Shuffling!", "fonts/Playball.ttf", 0.08f * W);
        if (text) {
            text->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
            text->setTextColor(Color4B(105, 0, 85, 255));
            text->enableOutline(Color4B(255, 255, 255, 255), int(std::trunc(0.003f * W)));
            text->enableShadow(Color4B(0, 0, 0, 100), Size(0.002f * W, -0.002f * W), 1);
            holder->addChild(text, 1);
        }
    }
    ActionInterval* animation = createAction(info->animation);
    // Hidden until the delay has passed; the Show in the sequence below reveals it.
    holder->setVisible(false);
    // Kind 2 shrinks the holder at its starting place before moving it to the centre. Zero opacity
    // keeps that preparation from being seen.
    if (info->animation == 2) holder->setOpacity(0);
    holder->runAction(Sequence::create(DelayTime::create(info->delay), Show::create(), animation, RemoveSelf::create()));
    addChild(holder);
    if (info->voice) SoundManager::getInstance()->playSoundEffect(info->voice, info->delay);
}

platform::ActionInterval* GameNotes::createAction(int kind) {
    using namespace platform;
    const Size vs = Director::getInstance()->getVisibleSize();
    const float W = vs.width;
    const float H = vs.height;
    if (kind == 1) {
        return Sequence::create(Place::create(Vec2(W / 2, -W / 2)),
                                EaseExponentialOut::create(MoveTo::create(0.44f, Vec2(W / 2, 0.45f * H))),
                                MoveTo::create(1.32f, Vec2(W / 2, 0.5f * H)),
                                EaseBackIn::create(MoveTo::create(0.44f, Vec2(W / 2, W + H))));
    }
    if (kind == 2) {
        // The zoom starts at half size and grows threefold, ending at 1.5 times the holder's
        // scale. The fades last 0.5 + 1.4 + 0.5 = 2.4 s, the same as the growth running beside
        // them.
        return Sequence::create(
            ScaleBy::create(0.05f, 0.5f), FadeOut::create(0.05f), Place::create(Vec2(W / 2, H / 2)), Show::create(),
            Spawn::create(Sequence::create(FadeIn::create(0.5f), DelayTime::create(1.4f), FadeOut::create(0.5f)),
                          ScaleBy::create(2.4f, 3.f)));
    }
    return nullptr;
}
