/*
 * Checks how templates and live objects are turned into scene objects. The tests instantiate one
 * small vehicle description, either parsed in memory or read from files, or copy a live object,
 * then follow the references held by a test component to see which objects they reach. References
 * between parts must land inside the same copy, while references to outside objects must keep
 * their target. The component type has to be registered before a scene or template that names it
 * is used.
 */
#include "platform/core/Fields.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// A part that knows another part of the same vehicle and an object outside it.
struct Setting {
    float springs = 0;
    float dampers = 0;
    void describe(Fields& f) { f("springs", springs)("dampers", dampers); }
};

class Linked : public Behaviour {
public:
    // A nested value with its own describe, so an override can change springs and leave dampers as
    // the template set it.
    Setting setting;
    Ref<GameObject> sibling;
    Ref<Transform> wheel;
    Ref<Linked> peer;
    Ref<GameObject> outside;
    std::vector<Ref<GameObject>> list;
    float tuning = 1;
    // Left out of describe, so it is not copied as a field: a copied part starts counting from 0
    // even if its source has already woken.
    int wakes = 0;
    void describe(Fields& f) override {
        f("sibling", sibling)("wheel", wheel)("peer", peer)("outside", outside)("list", list)("tuning", tuning)
         ("setting", setting);
    }
    void awake() override { ++wakes; }
};

// A value such as #wheel refers to the object with that id in the same description. The body
// points to the wheel, its list also holds the body itself, and the wheel points back, which
// covers both directions. Trim and Badge have no ids, so they test children that can only be
// placed by nesting. The text is a bare array; the file tests wrap it as the value of "objects".
const char* kCar = R"([
    {"id": "body", "name": "Car", "tag": "Vehicle", "position": [1, 2, 3],
     "components": [{"type": "Linked", "sibling": "#wheel", "wheel": "#wheel", "peer": "#wheel", "list": ["#body", "#wheel"], "tuning": 2.5,
                     "setting": {"springs": 35000, "dampers": 4000}}],
     "children": [{"id": "wheel", "name": "Wheel", "position": [0.8, -0.3, 1.2],
                   "components": [{"type": "Linked", "sibling": "#body"}]},
                  {"name": "Trim", "children": [{"name": "Badge"}]}]}
])";

struct Fixture {
    SceneTestContext ctx;
    Fixture() {
        // Registration comes first because the car description names the type by this string.
        // Street then serves as the object outside the copies.
        ctx.registry().add<Linked>("Linked");
        ctx.loadJson(R"({"objects": [{"id": "street", "name": "Street"}]})");
    }
};

// The wheel is child 0 because it comes first in the description's children. Comparing pointers
// shows that references lead into this very copy and not to an equal object elsewhere. The default
// tuning is the 2.5 in kCar; a caller whose override changed it passes its own value. A failed
// ASSERT leaves this helper but not the test that called it.
void expectPointsIntoCopy(GameObject* car, float tuning = 2.5f) {
    ASSERT_NE(car, nullptr);
    GameObject* wheel = &car->transform().child(0)->gameObject();
    auto* body = car->getComponent<Linked>();
    EXPECT_EQ(body->sibling.get(), wheel);
    EXPECT_EQ(body->wheel.get(), &wheel->transform());
    EXPECT_EQ(body->peer.get(), wheel->getComponent<Linked>());
    ASSERT_EQ(body->list.size(), 2u);
    EXPECT_EQ(body->list[0].get(), car);
    EXPECT_EQ(wheel->getComponent<Linked>()->sibling.get(), car);
    EXPECT_FLOAT_EQ(body->tuning, tuning);
}

} // namespace

TEST(Templates, EachCopyHasItsOwnInternalReferencesAndTheRequestedPose) {
    Fixture f;
    Template car("Car", "test", nlohmann::json::parse(kCar));
    // The pose given here replaces the root's own position [1, 2, 3] from the description.
    GameObject* first = f.ctx.scene().instantiate(car, Vec3(10, 0, 0), math::fromEuler({0, 90, 0}));
    GameObject* second = f.ctx.scene().instantiate(car, Vec3(-10, 0, 0), Quat(1, 0, 0, 0));
    expectPointsIntoCopy(first);
    expectPointsIntoCopy(second);
    EXPECT_NE(first->getComponent<Linked>()->sibling.get(), second->getComponent<Linked>()->sibling.get());
    EXPECT_EQ(first->getComponent<Linked>()->wakes, 1) << "woken at once";
    EXPECT_NEAR(glm::distance(first->transform().position(), Vec3(10, 0, 0)), 0, 1e-5f);
    // The wheel keeps its local offset, turned with the body: local +x becomes world -z.
    const Vec3 wheel = first->transform().child(0)->position();
    EXPECT_NEAR(glm::distance(wheel, Vec3(10 + 1.2f, -0.3f, -0.8f)), 0, 1e-4f);
}

TEST(Templates, CopyingALiveObjectKeepsOutsideReferencesAndCopiesItsCurrentFields) {
    Fixture f;
    Template car("Car", "test", nlohmann::json::parse(kCar));
    GameObject* original = f.ctx.scene().instantiate(car, f.ctx.object("Street")->transform().position(), Quat(1, 0, 0, 0));
    original->getComponent<Linked>()->outside = f.ctx.object("Street")->ref();
    // Differs from the 2.5 in the description, so a copy built from the template values instead of
    // the live fields would fail below.
    original->getComponent<Linked>()->tuning = 7;
    original->transform().child(0)->gameObject().setActive(false);

    GameObject* copy = f.ctx.scene().instantiate(*original);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    GameObject* copyWheel = &copy->transform().child(0)->gameObject();
    EXPECT_EQ(copy->getComponent<Linked>()->sibling.get(), copyWheel);
    EXPECT_EQ(copy->getComponent<Linked>()->outside.get(), f.ctx.object("Street"));
    EXPECT_FLOAT_EQ(copy->getComponent<Linked>()->tuning, 7);
    EXPECT_FALSE(copyWheel->activeSelf());
    EXPECT_EQ(copyWheel->getComponent<Linked>()->wakes, 0) << "inactive parts of a copy do not wake";

    // The copies live independently.
    Ref<GameObject> copyRef = copy->ref();
    // The reference to the copy is taken beforehand and a step follows, so the checks notice if
    // destroying the original also takes the copy or its wheel.
    f.ctx.scene().destroy(original);
    f.ctx.step();
    EXPECT_TRUE(copyRef);
    EXPECT_TRUE(copy->getComponent<Linked>()->sibling);
}

// The overrides of an instance in an included file are read after that file is done with.
TEST(Templates, AnInstanceInAnIncludedFileTakesItsOverrides) {
    TempDir assets;
    assets.write("templates/Car.json", std::string(R"({"template": "Car", "objects": )") + kCar + "}");
    // Overrides are keyed by object id, then component type, then field. Here body is an id inside
    // the template.
    assets.write("scenes/parts/Cars.json", R"({"objects": [{"id": "lot", "name": "Lot", "children": [
        {"id": "red", "template": "Car", "name": "Red car",
         "overrides": {"body": {"Linked": {"tuning": 9, "setting": {"springs": 50000}}}}}]}]})");
    // The include path is found relative to the scenes folder that holds this file.
    assets.write("scenes/Street.json",
                 R"({"scene": "Street", "include": ["parts/Cars.json"], "objects": []})");
    SceneTestContext ctx({assets.path()});
    ctx.registry().add<Linked>("Linked");
    ctx.load("Street");
    GameObject* red = ctx.object("Red car");
    ASSERT_NE(red, nullptr);
    EXPECT_FLOAT_EQ(red->getComponent<Linked>()->tuning, 9);
    EXPECT_FLOAT_EQ(red->getComponent<Linked>()->setting.springs, 50000);
}

TEST(Templates, TemplateFilesLoadByNameAndSceneInstancesTakeOverrides) {
    TempDir assets;
    assets.write("templates/Car.json", std::string(R"({"template": "Car", "objects": )") + kCar + "}");
    // In an override #street means the scene's object. #red/wheel reaches the id wheel inside the
    // instance red, and #blue alone means the root of that instance.
    assets.write("scenes/Street.json", R"({"scene": "Street", "objects": [
        {"id": "street", "name": "Street"},
        {"id": "red", "template": "Car", "name": "Red car", "position": [5, 0, 0],
         "overrides": {"body": {"Linked": {"tuning": 9, "outside": "#street", "setting": {"springs": 50000}}}}},
        {"id": "blue", "template": "Car", "parent": "#street"},
        {"id": "driver", "name": "Driver", "components": [{"type": "Linked", "peer": "#red/wheel", "sibling": "#blue"}]}
    ]})");
    SceneTestContext ctx({assets.path()});
    ctx.registry().add<Linked>("Linked");
    ctx.load("Street");
    GameObject* red = ctx.object("Red car");
    ASSERT_NE(red, nullptr);
    EXPECT_FLOAT_EQ(red->getComponent<Linked>()->tuning, 9);
    EXPECT_EQ(red->getComponent<Linked>()->outside.get(), ctx.object("Street"));
    EXPECT_FLOAT_EQ(red->getComponent<Linked>()->setting.springs, 50000);
    EXPECT_FLOAT_EQ(red->getComponent<Linked>()->setting.dampers, 4000) << "an override merges into a nested field";
    ASSERT_NE(red->transform().find("Trim/Badge"), nullptr) << "children of objects without ids find their parent";
    expectPointsIntoCopy(red, 9);
    EXPECT_EQ(red->transform().position(), Vec3(5, 0, 0));
    auto* driver = ctx.object("Driver")->getComponent<Linked>();
    EXPECT_EQ(driver->peer.get(), red->transform().child(0)->gameObject().getComponent<Linked>());
    // The blue instance was given no name of its own, so it is reached through the driver's
    // reference; its parent shows that the instance root was attached to Street.
    EXPECT_EQ(driver->sibling->transform().parent(), &ctx.object("Street")->transform());

    auto loaded = ctx.runtime().assets().loadTemplate("Car");
    EXPECT_EQ(loaded, ctx.runtime().assets().loadTemplate("Car")) << "parsed once";
    EXPECT_NE(ctx.scene().instantiate(*loaded), nullptr);
}
