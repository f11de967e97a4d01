#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/nodes/TextureCache.h"

using namespace platform;

// A renderer that goes away must leave neither the director nor the texture cache pointing at it,
// even when the next renderer is built in the very same memory.
TEST(RendererLifetime, DestroyedNullRendererLeavesNoStaleTexturesOrPointer) {
    Director* d = Director::getInstance();
    d->purge();
    alignas(NullRenderer) unsigned char storage[sizeof(NullRenderer)];
    auto* first = new (storage) NullRenderer();
    d->setRenderer(first);
    ASSERT_NE(TextureCache::getInstance()->addImage(Image(4, 4, 0xffffffffu), "lifetime-key"), nullptr);
    first->~NullRenderer();
    EXPECT_EQ(d->getRenderer(), nullptr);

    auto* second = new (storage) NullRenderer();
    d->setRenderer(second);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("lifetime-key"), nullptr);
    second->~NullRenderer();
    EXPECT_EQ(d->getRenderer(), nullptr);
}
