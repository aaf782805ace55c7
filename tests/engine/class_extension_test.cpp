// What a subsystem adds to a class registered before it: operations run by
// functions that take the behaviour, work at the class's hooks, and
// settings that hold a behaviour through an interface its class implements.
#include <string>

#include "engine/runtime_context.h"
#include "world_fixture.h"

namespace lk::test {
namespace {

// An interface a lower layer holds; Lamp, from "above" it, implements it.
class Switchable : public ComponentInterface {
public:
    static constexpr const char* kBehaviourClass = "Lamp";
    virtual void toggle() = 0;

protected:
    ~Switchable() = default;
};

struct Lamp : BehaviourOf<Lamp, Switchable> {
    static constexpr const char* kClassName = "Lamp";
    void toggle() override { log().info("toggle " + node()->name()); }
};

// A class that runs the work others add to its start, enable and disable.
struct Host : BehaviourOf<Host> {
    static constexpr const char* kClassName = "Host";
    Switchable* lamp = nullptr;

    void start() override { hooks(ClassHook::Start); }
    void on_enable() override { hooks(ClassHook::Enable); }
    void on_disable() override { hooks(ClassHook::Disable); }
    void own() { log().info("own"); }

private:
    void hooks(ClassHook when) { world()->registry()->run_hooks(kClassName, when, *this); }
};

// A service of Host's subsystem's neighbour.
void ping(Host& h) { h.log().info("ping"); }
void count(Host& h, int n) { h.log().info("count " + std::to_string(n)); }
void started_first(Host& h) { h.log().info("start 1"); }
void started_second(Host& h) { h.log().info("start 2"); }
void enabled(Host& h) { h.log().info("enable"); }
void disabled(Host& h) { h.log().info("disable"); }
void lamp_started(Lamp& l) { l.log().info("lamp start"); }

class ClassExtension : public WorldTest {
protected:
    ClassExtension() {
        registry.add<Lamp>();
        registry.add<Host>().op("own", &Host::own).setting("lamp", &Host::lamp);
        registry.extend<Host>()
            .op<&ping>("ping")
            .op<&count>("count")
            .hook<&started_first>(ClassHook::Start)
            .hook<&enabled>(ClassHook::Enable)
            .hook<&disabled>(ClassHook::Disable);
        // A second subsystem adds to the same entry; Lamp's hooks are Lamp's alone.
        registry.extend<Host>().hook<&started_second>(ClassHook::Start);
        registry.extend<Lamp>().hook<&lamp_started>(ClassHook::Start);
    }
};

TEST_F(ClassExtension, AddedOperationsAnswerByNameBesideTheClassesOwn) {
    Host* host = add("host")->add<Host>();
    step();
    take_log();
    EXPECT_TRUE(world.call(host, "own", nullptr));
    EXPECT_TRUE(world.call(host, "ping", nullptr));
    EXPECT_TRUE(world.call(host, "count", 3));
    EXPECT_EQ(take_log(), (Lines{"own", "ping", "count 3"}));

    EXPECT_FALSE(world.call(host, "count", "three")) << "an argument that does not fit is refused";
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("Host.count"), std::string::npos) << errors()[0];
    EXPECT_EQ(take_log(), Lines{});

    host->invoke("ping", 0.02);
    step(2);
    EXPECT_EQ(take_log(), (Lines{"ping"})) << "timed calls by name find them too";
}

TEST_F(ClassExtension, HooksRunAtTheirPointInTheOrderTheyWereAdded) {
    Node* n = add("host");
    n->add<Host>();
    add("lamp")->add<Lamp>();
    step();
    EXPECT_EQ(take_log(), (Lines{"enable", "start 1", "start 2"})) << "a Lamp runs no hooks of its own";
    n->set_active(false);
    n->set_active(true);
    step();
    EXPECT_EQ(take_log(), (Lines{"disable", "enable"})) << "start runs once";
}

TEST_F(ClassExtension, AnInterfaceSettingHoldsTheBehaviourThatImplementsIt) {
    Node* room = add("room");
    Host* host = add("host", room)->add<Host>();
    Lamp* lamp = add("lamp", room)->add<Lamp>();
    add("bare", room);
    take_log();
    const SettingInfo* setting = registry.find("Host")->setting("lamp");
    ASSERT_NE(setting, nullptr);

    RuntimeContext ok(world);
    EXPECT_TRUE(setting->read(*host, "room/lamp", ok));
    EXPECT_TRUE(ok.ok()) << ok.errors();
    EXPECT_EQ(host->lamp, static_cast<Switchable*>(lamp));
    EXPECT_EQ(setting->write(*host), "room/lamp");
    host->lamp->toggle();
    EXPECT_EQ(take_log(), (Lines{"toggle lamp"}));

    RuntimeContext bad(world);
    setting->read(*host, "room/bare", bad);
    EXPECT_EQ(bad.errors(), "node \"room/bare\" has no Lamp");
    EXPECT_EQ(host->lamp, nullptr);
    EXPECT_EQ(setting->write(*host), nullptr);

    // A copied room's host holds the copied lamp.
    setting->read(*host, "room/lamp", ok);
    Node* copy = root->add_child(room->clone());
    Host* copied_host = copy->find("host")->get<Host>();
    EXPECT_EQ(copied_host->lamp, static_cast<Switchable*>(copy->find("lamp")->get<Lamp>()));
    EXPECT_EQ(host->lamp, static_cast<Switchable*>(lamp));
}

} // namespace
} // namespace lk::test
