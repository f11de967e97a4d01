#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#include "platform/core/Renderer.h"

namespace platform {

class SdlTexture;

// The SDL renderer: draws the scene graph through SDL_RenderGeometry, either into a window's
// SDL_Renderer or, in software, into its own surface (headless runs and tests).
// Consecutive triangles with the same texture, blend mode and clip go out as one draw call.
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
    // Sends the collected batch to SDL as one draw call.
    void flush();
    // Hands the innermost clip rectangle (or none) to SDL.
    void applyClip();
    // Gives turned-texture rectangles their own vertices (see the .cpp).
    void unshareTurnedRects(std::size_t firstIndex, int count);
    // Called by a texture that is being destroyed.
    void forget(SdlTexture* t) { live_.erase(t); }
    // Reads the current target into an RGBA image.
    bool readInto(Image& out);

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

    // The batch being collected.
    std::vector<SDL_Vertex> batchVerts_;
    std::vector<int> batchIdx_;
    RefPtr<Texture> batchTexture_;
    BlendMode batchBlend_ = BlendMode::Alpha;

    // Clip rectangles in output pixels; an empty stack means no clip.
    struct Clip {
        SDL_Rect rect;
        bool empty;
    };
    std::vector<Clip> clips_;

    int drawCalls_ = 0, triangles_ = 0, lastDrawCalls_ = 0, lastTriangles_ = 0;
    bool keepLastFrame_ = false;
    std::unique_ptr<Image> lastFrame_;
    std::unordered_set<SdlTexture*> live_;
};

} // namespace platform
