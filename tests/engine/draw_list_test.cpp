// The frame's draw list: items in sorting order, ties in tree order, as
// orders, activity and the tree change between frames; particles one item each.
#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw_list.h"
#include "world_fixture.h"

namespace lk::test {
namespace {

class DrawListTest : public WorldTest {
protected:
    // What the list must hold: every shown drawing component, found by walking
    // the tree, stably sorted by order.
    std::vector<std::pair<const Node*, DrawItem::Kind>> expected() {
        std::vector<std::pair<int, std::pair<const Node*, DrawItem::Kind>>> all;
        std::vector<Node*> stack{root};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            for (int i = n->child_count(); i-- > 0;) stack.push_back(n->child(i));
            if (!n->active_in_hierarchy()) continue;
            for (auto& c : n->components()) {
                if (!c->enabled()) continue;
                if (auto* s = Node::as<SpriteRenderer>(c.get()))
                    all.push_back({s->order(), {n, s->texture() ? DrawItem::Sprite : DrawItem::Rect}});
                else if (auto* t = Node::as<UIText>(c.get()))
                    all.push_back({t->order(), {n, DrawItem::Text}});
            }
        }
        std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<std::pair<const Node*, DrawItem::Kind>> out;
        for (auto& [order, item] : all) out.push_back(item);
        return out;
    }
    std::vector<std::pair<const Node*, DrawItem::Kind>> listed() {
        std::vector<std::pair<const Node*, DrawItem::Kind>> out;
        for (const DrawItem& d : world.draw_list().items) out.push_back({d.node, d.kind});
        return out;
    }
};

TEST_F(DrawListTest, ItemsComeByOrderThenTreeOrderAsOrdersAndTheTreeChange) {
    // Orders that differ in each byte, negative ones, the extremes, many ties.
    const std::vector<int> orders{0, 0, 1, 2, -1, 255, 256, 65536, -70000, INT_MAX, INT_MIN, 7, 7, 1000};
    std::mt19937 rng(5);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto order = [&] { return orders[static_cast<size_t>(pick(0, static_cast<int>(orders.size()) - 1))]; };
    std::vector<Node*> nodes;
    for (int g = 0; g < 6; ++g) {
        Node* group = add("g" + std::to_string(g));
        nodes.push_back(group);
        for (int k = 0; k < 8; ++k) {
            Node* n = add("n" + std::to_string(k), group);
            n->add<SpriteRenderer>()->set_order(order());
            if (k % 3 == 0) n->add<UIText>()->set_order(order()); // two items of one node keep their order
            nodes.push_back(n);
        }
    }
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_EQ(listed(), expected()) << "frame " << frame;
        // Orders changed in place (the tree stays as it is), nodes hidden and shown,
        // components switched off, now and then a node moved or added.
        for (int e = 0; e < 4; ++e) {
            Node* n = nodes[static_cast<size_t>(pick(0, static_cast<int>(nodes.size()) - 1))];
            switch (pick(0, 5)) {
            case 0:
            case 1:
                if (auto* s = n->get<SpriteRenderer>()) s->set_order(order());
                break;
            case 2: n->set_active(!n->active_self()); break;
            case 3:
                if (auto* s = n->get<SpriteRenderer>()) s->set_enabled(!s->enabled());
                break;
            case 4: n->set_sibling_index(pick(0, 7)); break;
            default: add("new" + std::to_string(frame), n)->add<SpriteRenderer>()->set_order(order()); break;
            }
        }
        step();
    }
}

TEST_F(DrawListTest, EachParticleIsAnItemAtItsEffectsOrderFadingWithAge) {
    box("Back", {0, 0}, {1, 1}, 600);
    Node* n = add("Burst");
    auto* fx = n->add<ParticleEffect>();
    fx->count = 50;
    fx->set_lifetime(1.0f);
    fx->set_color({1, 0.5f, 0, 0.8f});
    fx->play();
    step(); // emitted at the end of this frame's step
    step(30);
    const DrawList& list = world.draw_list();
    ASSERT_EQ(list.items.size(), 51u);
    for (size_t i = 0; i < 50; ++i) {
        const DrawItem& d = list.items[i];
        ASSERT_EQ(d.kind, DrawItem::Particle);
        EXPECT_EQ(d.node, n);
        EXPECT_EQ(d.order, 500);
        const auto& p = fx->particles()[i];
        EXPECT_EQ(d.transform.tx, p.position.x);
        EXPECT_FLOAT_EQ(d.color.a, 0.8f * (1.0f - p.age));
    }
    EXPECT_EQ(list.items.back().node->name(), "Back"); // order 600 over the burst
    step(40);
    EXPECT_EQ(world.draw_list().items.size(), 1u); // gone with their lifetime
}

} // namespace
} // namespace lk::test
