#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#include "platform/core/Renderer.h"

namespace platform {

class SdlTexture;

// The SDL renderer: draws the scene graph through SDL_RenderGeometry, either into a window's
// SDL_Renderer or, in software, into its own surface (headless runs and tests).
// A frame's triangles are collected first and drawn at endFrame; consecutive triangles with the same
// texture, blend mode and clip go out as one draw call.
//
// With the frame cache on, what does not change from frame to frame is not drawn again: draw calls
// that have stayed the same for a few frames are kept as a picture in a target texture, which is
// copied in as the frame's base before the calls that change. A call only goes into the picture when
// it touches no pixel of a changing call drawn before it, so moving it ahead changes no pixel; a
// frame equal to the one on screen is not drawn or presented at all.
class SdlRenderer : public Renderer {
public:
    // Draws through an existing renderer of a window (not owned).
    explicit SdlRenderer(SDL_Renderer* renderer);
    // A software renderer drawing into its own surface of w × h pixels; needs no video subsystem.
    static std::unique_ptr<SdlRenderer> createSoftware(int w, int h);
    // Frees the SDL textures it made (the texture objects stay valid but draw nothing).
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The Renderer interface (see Renderer.h).
    RefPtr<Texture> createTexture(const Image& image) override;
    void setDesignSize(const Size& points) override;
    void beginFrame(const Color4B& clear) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, BlendMode blend) override;
    void pushClipRect(const Rect& world) override;
    void popClipRect() override;
    void endFrame() override;
    bool readPixels(Image& out) override;
    int getDrawCallCount() const override { return lastDrawCalls_; }
    int getTriangleCount() const override { return lastTriangles_; }

    // Turns the frame cache on or off (off by default; off, every frame is drawn in full).
    void setFrameCacheEnabled(bool on);
    bool isFrameCacheEnabled() const { return cacheEnabled_; }
    // Forgets what is on screen, so the next frame is drawn in full and presented (a window that was
    // exposed or resized, lost render targets).
    void invalidateFrame();
    // True when the last frame was equal to the one before and was neither drawn nor presented.
    bool wasLastFrameSkipped() const { return lastSkipped_; }
    // Draw calls of the last frame that the cached picture stood in for (0 without cache).
    int getCachedDrawCallCount() const { return lastCachedCalls_; }

    // Converts a position in renderer output pixels (y down) to world points.
    Vec2 windowPixelToWorld(float px, float py) const;
    // Converts a position in window coordinates (what SDL mouse and touch events report; smaller
    // than output pixels on HiDPI screens) of a window of windowW × windowH to world points.
    Vec2 windowCoordsToWorld(float x, float y, int windowW, int windowH) const;
    // Converts world points to output pixels (y down).
    Vec2 worldToPixel(const Vec2& world) const;
    // Output pixels per point.
    float getPixelScale() const { return scale_; }
    // Size of the output in pixels (as of the last frame start).
    int getOutputWidth() const { return outW_; }
    int getOutputHeight() const { return outH_; }
    // The SDL renderer drawn through.
    SDL_Renderer* getSdlRenderer() const { return renderer_; }
    // The target surface of a software renderer (null for a window renderer).
    SDL_Surface* getSurface() const { return surface_; }
    // Window renderers: keep a copy of each finished frame for readPixels (the back buffer is
    // undefined after presenting). Software renderers always read their surface.
    void setKeepLastFrame(bool keep) { keepLastFrame_ = keep; }

private:
    friend class SdlTexture;
    // Wraps a renderer; surface is the owned target of a software renderer (or null).
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
    // Recomputes the point-to-pixel scale and letterbox offsets from the output size.
    void updateMapping();
    // Orders the last command's textured triangles so SDL's software filler does not overflow (see the .cpp).
    void keepTexelProductsSmall(Texture* texture, std::size_t firstIndex, int count, uint32_t firstVertex);
    // Gives turned-texture rectangles of the last command their own vertices (see the .cpp).
    void unshareTurnedRects(std::size_t firstIndex, int count, uint32_t firstVertex);
    // Called by a texture that is being destroyed.
    void forget(SdlTexture* t) { live_.erase(t); }
    // Reads the current target into an RGBA image.
    bool readInto(Image& out);

    // A clip rectangle in output pixels.
    struct Clip {
        SDL_Rect rect{0, 0, 0, 0};
        bool on = false;    // false: no clip beyond the design area
        bool empty = false; // nothing inside it is visible
        bool operator==(const Clip& o) const;
    };
    // One drawTriangles call of a frame; its vertices and indices (relative to its first vertex)
    // lie in the frame's arrays.
    struct Command {
        RefPtr<Texture> texture;
        BlendMode blend = BlendMode::Alpha;
        Clip clip;
        uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        // Output pixels it may touch: [x0, x1) × [y0, y1).
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Frames it has been drawn unchanged.
        uint32_t age = 0;
        // Hash of what it draws, to find it again in another frame.
        uint64_t hash = 0;
    };
    // What a frame was drawn from: how it starts and its commands.
    struct Frame {
        Color4B clear;
        int outW = 0, outH = 0;
        SDL_Rect view{0, 0, 0, 0};
        bool letterboxed = false;
        std::vector<Command> commands;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        void clearAll();
    };
    // True when the frames start the same way (size, view, clear colour).
    static bool sameStart(const Frame& a, const Frame& b);
    // True when command i of a and command j of b draw the same.
    static bool sameCommand(const Frame& a, std::size_t i, const Frame& b, std::size_t j);
    // Number of leading commands a and b share (0 when they start differently).
    static std::size_t commonPrefix(const Frame& a, const Frame& b, std::size_t limit);
    // Clears the current target as the frame asks (with black bars around a letterboxed view).
    void executeClear(const Frame& f);
    // Draws commands [from, to) of a frame to the current target, batching what can go together.
    void execute(const Frame& f, std::size_t from, std::size_t to);
    // Draws the listed commands of a frame in that order.
    void execute(const Frame& f, const std::vector<uint32_t>& order);
    // Sends one batch of commands [from, to) as one draw call.
    void drawBatch(const Frame& f, std::size_t from, std::size_t to);
    // Counts how long each command of the frame has been drawn unchanged, from the frame on screen.
    void ageCommands();
    // Splits the frame into the commands the cached picture may hold and the rest, in drawing order.
    // Without admitNew only commands the cached picture was drawn from count as still.
    void splitFrame(std::vector<uint32_t>& still, std::vector<uint32_t>& moving, bool admitNew);
    // A hash of what a command draws.
    static uint64_t contentHash(const Command& c, const SDL_Vertex* v, const int* idx);
    // Hands a clip (or none) to SDL.
    void applyClip(const Clip& c);
    // Draws the recorded frame: in full, or from the cached picture of its unchanged start.
    void executeFrame();
    // Draws the listed commands of the current frame into the cache texture and keeps them.
    bool buildCache(const std::vector<uint32_t>& still);
    // Drops the cached picture.
    void dropCache();

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr; // owned by software renderers
    bool ownsRenderer_ = false;
    bool software_ = false;
    Size design_;
    int outW_ = 0, outH_ = 0;
    float scale_ = 1, offX_ = 0, offY_ = 0;
    // The design area in output pixels; drawing stays inside it when the output's shape differs.
    SDL_Rect viewRect_{0, 0, 0, 0};
    bool letterboxed_ = false;

    // The frame being recorded, and the one last drawn (on screen).
    Frame frame_, shown_;
    bool frameOpen_ = false;
    bool shownValid_ = false;
    // Clip rectangles pushed in the frame being recorded; an empty stack means no clip.
    std::vector<Clip> clips_;
    // Scratch indices of one batch.
    std::vector<int> batchIdx_;
    // Scratch lists of the frame split, and the coarse map of pixels that changing commands touch.
    std::vector<uint32_t> still_, moving_;
    std::vector<uint8_t> touched_;
    uint32_t framesSinceBuild_ = 0;
    std::unordered_map<uint64_t, uint32_t> ages_;
    std::unordered_set<uint64_t> cachedHashes_;

    // The frame cache: the picture of the first commands of a frame, and those commands.
    bool cacheEnabled_ = false;
    SDL_Texture* cacheTexture_ = nullptr;
    Frame cached_;
    bool cacheValid_ = false;

    int drawCalls_ = 0, triangles_ = 0, lastDrawCalls_ = 0, lastTriangles_ = 0, lastCachedCalls_ = 0;
    bool lastSkipped_ = false;
    bool keepLastFrame_ = false;
    std::unique_ptr<Image> lastFrame_;
    std::unordered_set<SdlTexture*> live_;
};

} // namespace platform
