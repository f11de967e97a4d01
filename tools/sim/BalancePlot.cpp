// The balance plot: win rate bars, three-star rate and mean stars of every level, coloured by stage.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Scene.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Label.h"
#include "tools/sim/Balance.h"

namespace sim {

namespace {

using platform::Color4B;
using platform::Color4F;
using platform::Vec2;

// First level and colour of each stage of the map.
struct Stage {
    // Both ends are inclusive, and the ranges join without gap or overlap from 0 to 200, so a
    // level matches at most one row.
    int first;
    int last;
    Color4F colour;
    // Legend text only; the lookup goes by first and last.
    const char* name;
};
// A row's position is the stage index that stageOfLevel returns and that stageWinRates uses for
// its result, so reordering rows renumbers the stages.
const Stage kStages[] = {
    {0, 7, Color4F(0.36f, 0.70f, 0.36f, 1), "Stage 1 (0-7)"},
    {8, 19, Color4F(0.25f, 0.55f, 0.85f, 1), "Stage 2 (8-19)"},
    {20, 33, Color4F(0.93f, 0.62f, 0.20f, 1), "Stage 3 (20-33)"},
    {34, 48, Color4F(0.70f, 0.40f, 0.80f, 1), "Stage 4 (34-48)"},
    {49, 62, Color4F(0.85f, 0.30f, 0.35f, 1), "Stage 5 (49-62)"},
    {63, 200, Color4F(0.45f, 0.75f, 0.75f, 1), "Stage 6 (63-74)"},
};

// Grey stands in for a level outside every range, which keeps the -1 of stageOfLevel from indexing
// the table.
Color4F stageColour(int level) {
    const int s = stageOfLevel(level);
    return s < 0 ? Color4F(0.5f, 0.5f, 0.5f, 1) : kStages[s].colour;
}

// Labels go in at z-order 2, above the shapes node at 1. The result is null when the label could
// not be created, so a caller that measures it must check first.
platform::Label* text(platform::Node* parent, const std::string& s, float size, const Vec2& at, const Vec2& anchor,
                      const Color4B& colour = Color4B(230, 230, 235, 255)) {
    platform::Label* l = platform::Label::createWithSystemFont(s, "Arial", size);
    if (!l) return nullptr;
    l->setTextColor(colour);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, 2);
    return l;
}

} // namespace

// Level 33 gives index 2 and level 34 gives 3; a negative level or one above 200 gives -1.
int stageOfLevel(int level) {
    for (int i = 0; i < int(std::size(kStages)); ++i)
        if (level >= kStages[i].first && level <= kStages[i].last) return i;
    return -1;
}

// Averages the levels' own rates, so each level weighs the same however many games it played: 10
// wins of 100 and 9 of 10 give (0.1 + 0.9) / 2 = 0.5, not 19 / 110.
std::vector<double> stageWinRates(const std::vector<LevelBalance>& levels) {
    std::vector<double> sum(std::size(kStages), 0.0);
    std::vector<int> count(std::size(kStages), 0);
    for (const LevelBalance& b : levels) {
        const int s = stageOfLevel(b.level);
        // A level without games has no rate; counting it would divide by zero.
        if (s < 0 || b.games <= 0) continue;
        sum[std::size_t(s)] += double(b.wins) / b.games;
        count[std::size_t(s)] += 1;
    }
    std::vector<double> out;
    // Zero is a genuine mean (every game lost), so an empty stage needs a negative mark, which the
    // plot tests for.
    for (std::size_t i = 0; i < sum.size(); ++i) out.push_back(count[i] ? sum[i] / count[i] : -1.0);
    return out;
}

bool drawBalancePlot(const std::vector<LevelBalance>& levels, const std::string& path) {
    using namespace platform;
    constexpr int W = 1400, H = 640;
    constexpr float left = 80, right = 80, bottom = 120, top = 70;
    Director* d = Director::getInstance();
    d->purge();
    const Size oldVisible = d->getVisibleSize();
    d->setVisibleSize(Size(W, H));
    d->setClearColor(Color4B(28, 30, 38, 255));
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createSoftware(W, H);
    if (!renderer) return false;
    d->setRenderer(renderer.get());
    bool ok = false;
    {
        Scene* scene = Scene::create();
        d->runWithScene(scene);
        DrawNode* g = DrawNode::create();
        scene->addChild(g, 1);

        const float plotW = W - left - right, plotH = H - bottom - top;
        // At least one slot, so an empty list does not divide by zero below; the loops also check
        // the list's real size and then draw no bars.
        const int n = std::max<int>(1, int(levels.size()));
        const float slot = plotW / float(n);
        // Centre of the slot at a list position, not at a level number: with 62 levels a slot is
        // 1240 / 62 = 20 wide and the first centre is 80 + 10 = 90.
        auto x = [&](int i) { return left + slot * (float(i) + 0.5f); };
        auto yRate = [&](double r) { return bottom + float(r) * plotH; };
        // Three stars reach the same height as 100 %: 1.5 stars and a rate of 0.5 both land at 120
        // + 225 = 345.
        auto yStars = [&](double s) { return bottom + float(s / 3.0) * plotH; };

        // Grid and axes: win rate on the left (0 to 100 %), stars on the right (0 to 3).
        const Color4F grid(1, 1, 1, 0.12f), axis(1, 1, 1, 0.7f);
        for (int q = 0; q <= 4; ++q) {
            const float y = bottom + plotH * float(q) / 4;
            g->drawLine(Vec2(left, y), Vec2(left + plotW, y), grid);
            text(scene, std::to_string(q * 25) + "%", 16, Vec2(left - 8, y), Vec2(1, 0.5f));
        }
        for (int s = 0; s <= 3; ++s)
            text(scene, std::to_string(s), 16, Vec2(left + plotW + 8, yStars(s)), Vec2(0, 0.5f), Color4B(250, 215, 90, 255));
        g->drawLine(Vec2(left, bottom), Vec2(left + plotW, bottom), axis);
        g->drawLine(Vec2(left, bottom), Vec2(left, bottom + plotH), axis);
        g->drawLine(Vec2(left + plotW, bottom), Vec2(left + plotW, bottom + plotH), axis);

        // Win-rate bars in stage colours, three-star share as a darker inner bar.
        for (int i = 0; i < n && i < int(levels.size()); ++i) {
            const LevelBalance& b = levels[std::size_t(i)];
            // A double, so the divisions below keep their fractions, and at least 1 for a level
            // without games.
            const double games = std::max(1, b.games);
            const Color4F c = stageColour(b.level);
            const float x0 = x(i) - slot * 0.38f, x1 = x(i) + slot * 0.38f;
            g->drawSolidRect(Vec2(x0, bottom), Vec2(x1, yRate(b.wins / games)), c);
            // Inset by 0.12 of a slot on both sides, it covers 0.52 of the slot against the outer
            // bar's 0.76. The share uses histogram[3], not threeStarScoreGames, which also counts
            // lost games.
            g->drawSolidRect(Vec2(x0 + slot * 0.12f, bottom), Vec2(x1 - slot * 0.12f, yRate(b.histogram[3] / games)),
                             Color4F(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 1));
            // Above 20 levels only multiples of five are labelled, to keep the numbers from
            // crowding.
            if (b.level % 5 == 0 || n <= 20)
                text(scene, std::to_string(b.level), 14, Vec2(x(i), bottom - 6), Vec2(0.5f, 1));
        }
        // Each stage's mean win rate: a white line across its bars, its value above the line's end.
        const std::vector<double> means = stageWinRates(levels);
        for (int s = 0; s < int(means.size()); ++s) {
            // Passing this test also means the stage has a level in the list, so the search below
            // sets both indices.
            if (means[std::size_t(s)] < 0) continue;
            int firstIndex = -1, lastIndex = -1;
            // The line spans the first to the last position found, so it stays over its own stage
            // only if the list keeps each stage's levels together.
            for (int i = 0; i < int(levels.size()); ++i)
                if (stageOfLevel(levels[std::size_t(i)].level) == s) {
                    if (firstIndex < 0) firstIndex = i;
                    lastIndex = i;
                }
            const float y = yRate(means[std::size_t(s)]);
            // Half a slot beyond the outer centres reaches the slot edges, so neighbouring stages'
            // lines start and end at the same x.
            const float x0 = x(firstIndex) - slot * 0.5f, x1 = x(lastIndex) + slot * 0.5f;
            g->drawSegment(Vec2(x0, y), Vec2(x1, y), 1.5f, Color4F(1, 1, 1, 0.9f));
            // Adding 0.5 before the cast rounds to the nearest percent: 0.666 becomes 67. The
            // label is centred over the line.
            text(scene, std::to_string(int(means[std::size_t(s)] * 100 + 0.5)) + "%", 14, Vec2((x0 + x1) / 2, y + 4),
                 Vec2(0.5f, 0));
        }

        // Mean stars: a gold line through dots.
        const Color4F gold(0.98f, 0.84f, 0.35f, 1);
        for (int i = 0; i < n && i < int(levels.size()); ++i) {
            const LevelBalance& b = levels[std::size_t(i)];
            const double games = std::max(1, b.games);
            // Games with no stars add nothing to the sum but count in the divisor: a histogram of
            // 2, 3, 4, 1 over 10 games gives (3 + 8 + 3) / 10 = 1.4.
            const double stars = (b.histogram[1] + 2.0 * b.histogram[2] + 3.0 * b.histogram[3]) / games;
            const Vec2 p(x(i), yStars(stars));
            // The first point has no predecessor to join.
            if (i > 0) {
                const LevelBalance& a = levels[std::size_t(i - 1)];
                const double ga = std::max(1, a.games);
                const double sa = (a.histogram[1] + 2.0 * a.histogram[2] + 3.0 * a.histogram[3]) / ga;
                g->drawSegment(Vec2(x(i - 1), yStars(sa)), p, 1.5f, gold);
            }
            g->drawDot(p, 3.5f, gold);
        }

        text(scene, "Level balance: the goal-seeking bot's results per level", 24, Vec2(W / 2.f, H - 18), Vec2(0.5f, 1));
        text(scene, "level", 16, Vec2(left + plotW / 2, bottom - 30), Vec2(0.5f, 1));
        text(scene, "win rate", 16, Vec2(12, bottom + plotH + 14), Vec2(0, 0));
        text(scene, "mean stars", 16, Vec2(W - 12, bottom + plotH + 14), Vec2(1, 0), Color4B(250, 215, 90, 255));

        // Legend: the stages, then what the marks mean.
        float lx = left;
        const float ly = 28;
        for (const Stage& s : kStages) {
            g->drawSolidRect(Vec2(lx, ly - 7), Vec2(lx + 16, ly + 7), s.colour);
            platform::Label* l = text(scene, s.name, 15, Vec2(lx + 22, ly), Vec2(0, 0.5f));
            // Advances by swatch and gap (22), the label's measured width and a margin of 22; 100
            // stands in for the width when there is no label.
            lx += 22 + (l ? l->getContentSize().width : 100) + 22;
        }
        const float ly2 = 60;
        lx = left;
        g->drawSolidRect(Vec2(lx, ly2 - 7), Vec2(lx + 16, ly2 + 7), Color4F(0.6f, 0.6f, 0.6f, 1));
        text(scene, "bar: win rate", 15, Vec2(lx + 22, ly2), Vec2(0, 0.5f));
        lx += 150;
        g->drawSolidRect(Vec2(lx, ly2 - 7), Vec2(lx + 16, ly2 + 7), Color4F(0.3f, 0.3f, 0.3f, 1));
        text(scene, "inner bar: three-star rate", 15, Vec2(lx + 22, ly2), Vec2(0, 0.5f));
        lx += 230;
        g->drawSegment(Vec2(lx, ly2), Vec2(lx + 16, ly2), 1.5f, gold);
        g->drawDot(Vec2(lx + 8, ly2), 3.5f, gold);
        platform::Label* dots = text(scene, "dots: mean stars (right axis)", 15, Vec2(lx + 22, ly2), Vec2(0, 0.5f));
        lx += 22 + (dots ? dots->getContentSize().width : 220) + 30;
        g->drawSegment(Vec2(lx, ly2), Vec2(lx + 16, ly2), 1.5f, Color4F(1, 1, 1, 0.9f));
        text(scene, "line: stage mean win rate", 15, Vec2(lx + 22, ly2), Vec2(0, 0.5f));

        d->drawScene();
        Image image;
        // The PNG is written only once the drawn frame has been read back, so a failure of either
        // step makes the result false.
        ok = renderer->readPixels(image) && image.savePng(path);
    }
    // The director holds a bare pointer to the renderer, so the order matters: purge while it is
    // attached, detach it, then destroy it.
    d->purge();
    d->setRenderer(nullptr);
    renderer.reset();
    d->setVisibleSize(oldVisible);
    return ok;
}

} // namespace sim
