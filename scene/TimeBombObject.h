#pragma once

#include "scene/PiecesObject.h"

namespace platform {
class Label;
}

// A time bomb counting down moves; it blinks when armed and bursts into flying tar when it explodes.
class TimeBombObject : public PiecesObject {
public:
    // Tag of the bomb picture.
    static constexpr int kBombPictureTag = 0;

    // A bomb showing the number of moves, or null.
    static TimeBombObject* create(int moves);
    // Second phase of construction.
    bool init(int moves);

    // The moves left on the clock.
    int getNumberOfMoves() const { return numberOfMoves_; }
    // True once armed.
    bool isTimeBombIsActivatedToExplode() const { return armed_; }
    // Counts one move down with a squeeze of the counter; returns 0.4.
    float ReduceTimerByOne();
    // Arms the bomb: it starts to blink (once).
    void ActivateTimeBomb();
    // Bursts into tar and removes itself; returns the time the kernel waits before the explosion counts as done.
    float Explode(float dt = 0);
    // Drops off the board after delay and removes itself; returns delay + 0.2.
    float RemoveTimeBomb(float delay);

    // The countdown label.
    platform::Label* getCounterLabel() const { return counterLabel_; }
    // The bomb picture.
    platform::Sprite* getBombPicture() const { return bombPicture_; }

    // Prefer create().
    TimeBombObject() = default;

private:
    int numberOfMoves_ = 0;
    bool armed_ = false;
    platform::Label* counterLabel_ = nullptr;
    platform::Sprite* bombPicture_ = nullptr;
};
