#pragma once

#include "platform/core/Scene.h"

// A small scene that shows the platform at work (sprites, a label, particles, a streak, clipping
// and actions); shown while the game's own scenes are not there.
platform::Scene* createDemoScene();
