#pragma once

#include "platform/core/Renderer.h"

namespace platform {

// A renderer that draws nothing and only counts what it is given; textures keep their sizes.
class NullRenderer : public Renderer {
public:
    // Detaches from the director and the texture cache so nothing keeps pointing at it.
    ~NullRenderer() override;
    RefPtr<Texture> createTexture(const Image& image) override;
    void setDesignSize(const Size& points) override { size_ = points; }
    void beginFrame(const Color4B&) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                       BlendMode blend) override;
    void pushClipRect(const Rect& world) override;
    void popClipRect() override;
    void endFrame() override;
    bool readPixels(Image&) override { return false; }
    int getDrawCallCount() const override { return lastDrawCalls_; }
    int getTriangleCount() const override { return lastTriangles_; }
    // Depth of clip rectangles currently pushed.
    int getClipDepth() const { return clipDepth_; }

private:
    Size size_;
    int drawCalls_ = 0, triangles_ = 0, lastDrawCalls_ = 0, lastTriangles_ = 0, clipDepth_ = 0;
    Texture* lastTexture_ = nullptr;
    BlendMode lastBlend_ = BlendMode::Alpha;
};

} // namespace platform
