/*
 * Checks the layer that flashes short notes over the game, each with a delay, an animation and
 * perhaps a voice chosen by its id. Sending a note adds a hidden child at once; it shows after the
 * delay and is removed when its animation ends. The tests therefore step time forward and read the
 * layer's state from the number of its children and their visibility.
 */
#include <vector>

#include "SceneFixture.h"
#include "platform/core/Action.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "scene/GameNotes.h"

struct NotesTest : SceneTest {
    GameNotes* notes = nullptr;
    void SetUp() override {
        SceneTest::SetUp();
        notes = GameNotes::create();
        // A fatal failure in SetUp keeps the test body from running with a null layer.
        ASSERT_NE(notes, nullptr);
        scene->addChild(notes, 11);
    }
    // The child count alone cannot tell a note still waiting from one on show.
    bool anyVisible() const {
        for (platform::Node* c : notes->getChildren())
            if (c->isVisible()) return true;
        return false;
    }
};

TEST_F(NotesTest, TheLatestLayerIsTheCurrentInstance) {
    EXPECT_EQ(GameNotes::pInstance, notes);
    // Creating a layer is enough to take over the instance, even with the first one still in the
    // scene.
    GameNotes* other = GameNotes::create();
    EXPECT_EQ(GameNotes::pInstance, other);
}

TEST_F(NotesTest, EachNoteShowsAfterItsDelayAndGoesAfterItsAnimation) {
    struct Case {
        int id;
        float delay, duration;
        const char* voice;
    };
    const Case cases[] = {
        {1, 1.f, 2.5f, "Sounds/vocals/vocal_bubbly.mp3"},
        {2, 1.f, 2.5f, "Sounds/vocals/vocal_marvelous.mp3"},
        {3, 1.f, 2.5f, "Sounds/vocals/vocal_sensentional.mp3"},
        {4, 0.f, 2.5f, "Sounds/vocals/vocal_bubbleblast.mp3"},
        {5, 0.f, 2.2f, nullptr},
    };
    recordAudio();
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GameNotes::noteDelay(c.id), c.delay);
        EXPECT_FLOAT_EQ(GameNotes::noteDuration(c.id), c.duration);
        audio->clear();
        const double sent = now();
        notes->sendIn(c.id);
        ASSERT_EQ(notes->getChildrenCount(), 1u) << c.id;
        // Hidden even with a delay of 0: the note needs a frame to appear.
        EXPECT_FALSE(anyVisible()) << c.id;
        if (c.delay > 0) {
            advance(c.delay - 0.05f);
            EXPECT_FALSE(anyVisible()) << c.id;
            advance(0.1f);
        } else {
            advance(1.f / 60);
        }
        EXPECT_TRUE(anyVisible()) << c.id;
        // The duration counts from the showing, not the sending. Id 1 is checked at 3.35 s and
        // 3.55 s, around its end at 1 + 2.5 s.
        advance(c.duration - 0.2f);
        EXPECT_EQ(notes->getChildrenCount(), 1u) << c.id;
        advance(0.2f);
        EXPECT_EQ(notes->getChildrenCount(), 0u) << c.id;
        const std::vector<double> voices = c.voice ? effectTimes(c.voice) : std::vector<double>();
        if (c.voice) {
            ASSERT_EQ(voices.size(), 1u) << c.id;
            // One and a half frames of slack, as a sound can start only on a frame.
            EXPECT_NEAR(voices[0] - sent, c.delay, 1.5 / 60) << c.id;
        } else {
            EXPECT_TRUE(audio->callsOf("playEffect").empty());
        }
    }
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(NotesTest, UnknownIdsShowNothing) {
    for (int id : {0, 6, -1, 42}) {
        notes->sendIn(id);
        EXPECT_EQ(notes->getChildrenCount(), 0u) << id;
        EXPECT_EQ(GameNotes::noteDuration(id), 0.f);
    }
    // These numbers are not note ids: 3 is a valid note but no action.
    EXPECT_EQ(notes->createAction(0), nullptr);
    EXPECT_EQ(notes->createAction(3), nullptr);
    ASSERT_NE(notes->createAction(1), nullptr);
    EXPECT_FLOAT_EQ(notes->createAction(1)->getDuration(), 2.2f);
    EXPECT_FLOAT_EQ(notes->createAction(2)->getDuration(), 2.5f);
}

TEST_F(NotesTest, ZoomGrowsInTheMiddleAndDropThroughCrossesTheScreen) {
    notes->sendIn(4);
    platform::Node* zoom = notes->getChildren().front();
    advance(0.2f);
    EXPECT_NEAR(zoom->getPositionX(), 270.f, 0.5f);
    EXPECT_NEAR(zoom->getPositionY(), 480.f, 0.5f);
    const float early = zoom->getScale();
    advance(1.2f);
    EXPECT_GT(zoom->getScale(), early * 1.5f);
    EXPECT_EQ(zoom->getOpacity(), 255);
    // 2.7 s have now passed, beyond the note's 2.5 s, so zoom is gone and must not be used below.
    advance(1.3f);

    notes->sendIn(5);
    platform::Node* drop = notes->getChildren().back();
    ASSERT_GE(drop->getChildrenCount(), 2u);  // the panel and the text
    auto* text = dynamic_cast<platform::Label*>(drop->getChildren().back());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), " No Possible Move!\n Shuffling!");
    advance(1.f / 60);
    // The drop starts below 432, then hangs between 422.4 and 480 around mid-animation.
    EXPECT_LT(drop->getPositionY(), 0.45f * 960);
    advance(0.5f);
    EXPECT_NEAR(drop->getPositionX(), 270.f, 0.5f);
    EXPECT_GT(drop->getPositionY(), 0.44f * 960);
    EXPECT_LT(drop->getPositionY(), 0.5f * 960);
    advance(1.65f);
    // Read at about 2.17 s, just before the note is removed at 2.2 s, while the pointer still
    // holds.
    EXPECT_GT(drop->getPositionY(), 960.f);  // leaving through the top
}

TEST_F(NotesTest, TwoNotesInOneFrameBothAppearTheLaterOnTop) {
    notes->sendIn(4);
    notes->sendIn(5);
    ASSERT_EQ(notes->getChildrenCount(), 2u);
    platform::Node* first = notes->getChildren()[0];
    platform::Node* second = notes->getChildren()[1];
    advance(0.2f);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // Later children are drawn over earlier ones, so the order must survive both notes appearing.
    EXPECT_EQ(notes->getChildren()[1], second);  // drawn last
}
