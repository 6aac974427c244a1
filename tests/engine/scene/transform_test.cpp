#include "support/EngineFixture.h"

#include "engine/scene/Node.h"

using namespace eng;

namespace {
bool hits(Node* node, Vec2 world) {
    Vec2 local = node->convertToNodeSpace(world);
    return Rect(0, 0, node->getContentSize().width, node->getContentSize().height).containsPoint(local);
}
} // namespace

TEST_F(EngineTest, PointConversionInvertsTheWholeChainOfTransforms) {
    // parent: scaled 2x about its centre like a fitted layer; child: rotated, non-uniformly scaled, anchored.
    Node* parent = Node::create();
    parent->setContentSize({100, 100});
    parent->setAnchorPoint({0.5f, 0.5f});
    parent->setIgnoreAnchorPointForPosition(true);
    parent->setScale(2);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(50, 50);
    child->setRotation(90); // clockwise: the child's +x now points down
    child->setScale(1.5f, 0.5f);
    parent->addChild(child);

    for (Vec2 local : {Vec2(0, 0), Vec2(40, 20), Vec2(13, 7)}) {
        Vec2 world = child->convertToWorldSpace(local);
        Vec2 back = child->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, local.x, 1e-3);
        EXPECT_NEAR(back.y, local.y, 1e-3);
    }
    // The child's centre sits at the parent's centre, which the 2x scale about (50,50) keeps at (50,50).
    Vec2 centre = child->convertToWorldSpace({20, 10});
    EXPECT_NEAR(centre.x, 50, 1e-3);
    EXPECT_NEAR(centre.y, 50, 1e-3);
    // Local +x (length 20 from the centre) maps straight down: 20 * 1.5 * 2 = 60 units.
    Vec2 right = child->convertToWorldSpace({40, 10});
    EXPECT_NEAR(right.x, 50, 1e-3);
    EXPECT_NEAR(right.y, -10, 1e-3);
}

TEST_F(EngineTest, HitTestInRotatedScaledNestedNodeIncludesEdges) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    scene->addChild(parent);
    Node* key = Node::create();
    key->setContentSize({10, 20});
    key->setRotation(-90); // counter-clockwise quarter turn about its origin
    parent->addChild(key);

    // Local (x, y) -> parent (-y, x) -> world 100 + 2 * that.
    struct Case {
        Vec2 world;
        bool inside;
    } cases[] = {
        {{100, 100}, true},  // local origin corner
        {{60, 120}, true},   // local (10, 20): far corner, exactly on two edges
        {{60, 100}, true},   // local (0, 20): top edge
        {{80, 110}, true},   // centre
        {{101, 110}, false}, // just past the local bottom edge
        {{59, 110}, false},  // just past the local top edge
        {{80, 121}, false},  // just past the right edge
        {{110, 110}, false}, // where it would be unrotated
    };
    for (const auto& c : cases)
        EXPECT_EQ(hits(key, c.world), c.inside) << c.world.x << "," << c.world.y;
}

TEST_F(EngineTest, LayerCoversTheDesignAreaAndScalesAboutItsCentre) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(960, 640));
    layer->setScale(0.5f);
    scene->addChild(layer);
    Vec2 centre = layer->convertToWorldSpace({480, 320});
    Vec2 corner = layer->convertToWorldSpace({0, 0});
    EXPECT_NEAR(centre.x, 480, 1e-3);
    EXPECT_NEAR(centre.y, 320, 1e-3);
    EXPECT_NEAR(corner.x, 240, 1e-3);
    EXPECT_NEAR(corner.y, 160, 1e-3);
}

TEST_F(EngineTest, ChildrenDrawByZThenArrivalAndLookUpByName) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    scene->addChild(a, 1, std::string("a"));
    scene->addChild(b, -1, std::string("b"));
    scene->addChild(c, 1, std::string("c"));
    Node* deep = Node::create();
    deep->setName("deep");
    c->addChild(deep);
    const auto& order = scene->sortedChildren();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], b);
    EXPECT_EQ(order[1], a);
    EXPECT_EQ(order[2], c);
    EXPECT_EQ(scene->getChildByName("c"), c);
    EXPECT_EQ(scene->getChildByName("deep"), nullptr);
    EXPECT_EQ(scene->findDescendant("deep"), deep);
    EXPECT_EQ(deep->getTag(), Node::INVALID_TAG);
}
