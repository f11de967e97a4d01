/*
 * Puts a header and a scroll node under one parent, with only the scroll node inside the clipping
 * viewport. The stencil gets no shape here and the bounds keep their defaults, so the content
 * needs laying out afterwards.
 */
#include "ui/WindowContent.h"

#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"

WindowContent* WindowContent::create(platform::Node* header, platform::Node* scrollNode) {
    auto* c = new WindowContent();
    if (!c->initWithNodes(header, scrollNode)) {
        c->release();
        return nullptr;
    }
    c->autorelease();
    return c;
}

bool WindowContent::initWithNodes(platform::Node* header, platform::Node* scrollNode) {
    if (!Node::init()) return false;
    // An empty node replaces null, so the getters have a node to return.
    header_ = header ? header : platform::Node::create();
    scrollNode_ = scrollNode ? scrollNode : platform::Node::create();
    viewport_ = platform::ClippingNode::create();
    viewport_->setAnchorPoint({0, 0});
    addChild(viewport_, 2);
    addChild(header_, 1);
    scrollNode_->setAnchorPoint({0.5f, 0});
    scrollNode_->setPosition(0, 0);
    viewport_->addChild(scrollNode_);
    stencil_ = platform::DrawNode::create();
    viewport_->setStencil(stencil_);
    return true;
}
