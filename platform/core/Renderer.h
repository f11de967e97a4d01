#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

class Image;

// How a draw call mixes with what is already on screen.
enum class BlendMode : uint8_t {
    Alpha,    // ordinary straight-alpha blending
    Additive, // adds light (particles, glows)
    None,     // overwrite
};

// One textured, coloured vertex; positions are world points (origin bottom left, y up).
struct Vertex {
    Vec2 pos;
    Color4B color;
    float u = 0, v = 0;
};

// A picture uploaded to a renderer. Its size is in pixels; one pixel is one point.
class Texture : public Ref {
public:
    // Width in pixels.
    int getPixelsWide() const { return width_; }
    // Height in pixels.
    int getPixelsHigh() const { return height_; }
    // Size in points.
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    // The file or cache key the texture came from ("" for generated ones).
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& p) { path_ = p; }
    // Back-end handle (an SDL_Texture for the SDL renderer, null for the null renderer).
    void* getHandle() const { return handle_; }

protected:
    Texture(int w, int h, void* handle) : width_(w), height_(h), handle_(handle) {}
    void setHandle(void* h) { handle_ = h; }

private:
    int width_, height_;
    void* handle_;
    std::string path_;
};

// Draws triangles for the scene graph. Back ends: the SDL renderer (window or software surface)
// and a null renderer that only counts. Calls arrive in painter's order between beginFrame and endFrame.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Uploads an RGBA picture; returns null on failure.
    virtual RefPtr<Texture> createTexture(const Image& image) = 0;
    // Sets the logical size in points that the frame covers.
    virtual void setDesignSize(const Size& points) = 0;
    // Starts a frame, clearing it to the given colour.
    virtual void beginFrame(const Color4B& clear) = 0;
    // Queues triangles; texture may be null for flat colour.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount, BlendMode blend) = 0;
    // Restricts drawing to the intersection of the current clip and a world rectangle.
    virtual void pushClipRect(const Rect& world) = 0;
    // Restores the clip that was in force before the matching pushClipRect.
    virtual void popClipRect() = 0;
    // Finishes the frame and shows it.
    virtual void endFrame() = 0;
    // Copies the last finished frame into an RGBA image; false when the back end has no pixels.
    virtual bool readPixels(Image& out) = 0;
    // Draw calls issued to the back end in the last frame (after batching).
    virtual int getDrawCallCount() const = 0;
    // Triangles queued in the last frame.
    virtual int getTriangleCount() const = 0;
};

} // namespace platform
