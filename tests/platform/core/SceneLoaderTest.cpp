/*
 * Writes small scene files to a temporary folder, loads them and compares the fields, handler
 * bindings, layers and hierarchy that come out, or the error text when the content is bad. The
 * test component declares its fields and handlers in `describe()`, and scene text reaches them by
 * those names. References such as "#b" join objects, across included files too. Bad content
 * surfaces as a SceneError whose text leads from the file through object and component to the
 * field, and leaves the scene without objects.
 */
#include "platform/core/Fields.h"
#include "platform/core/HandlerBinding.h"
#include "platform/core/SceneError.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

enum class Mode { Walk, Ride };
// The list index is the enum value, so the names must stay in the order of `Mode`: "Ride" is index
// 1 and reads as Mode::Ride. The argument only selects the overload by its type.
inline const std::vector<std::string>& enumNames(Mode) {
    static const std::vector<std::string> names = {"Walk", "Ride"};
    return names;
}

// A plain struct, not a component: its own `describe()` makes it usable as a nested field, and
// errors join its names to the outer one, as in "curve.slip".
struct Curve {
    float slip = 0;
    float value = 0;
    void describe(Fields& f) { f("slip", slip)("value", value); }
};

// Has a field for each kind of value the first test reads, and a handler for each kind of
// argument: none, int, text, float and bool.
class Tuned : public Behaviour {
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string text;
    Vec3 offset{0};
    Color tint;
    Quat turn{1, 0, 0, 0};
    Mode mode = Mode::Walk;
    Curve curve;
    std::vector<int> levels;
    Ref<GameObject> target;
    Ref<Tuned> other;
    std::vector<HandlerBinding> onClick;

    int plain = 0;
    int lastInt = -1;
    std::string lastText;
    void Plain() { ++plain; }
    void LevelSelect(int level) { lastInt = level; }
    void ChangeLanguage(std::string language) { lastText = language; }
    float lastFloat = 0;
    bool held = false;
    void Accelerate(float amount) { lastFloat = amount; }
    void Hold(bool value) { held = value; }

    // The strings here are the names scene files must use. A key that is not listed is an error,
    // as the "sped" case shows, so a new field needs an entry here before a scene can set it.
    void describe(Fields& f) override {
        f("count", count)("speed", speed)("flag", flag)("text", text)("offset", offset)("tint", tint)("turn", turn)
         ("mode", mode)("curve", curve)("levels", levels)("target", target)("other", other)("onClick", onClick);
        f.handler("Plain", &Tuned::Plain).handler("LevelSelect", &Tuned::LevelSelect)
         .handler("ChangeLanguage", &Tuned::ChangeLanguage).handler("Accelerate", &Tuned::Accelerate)
         .handler("Hold", &Tuned::Hold);
    }
};

struct Fixture {
    TempDir assets;
    SceneTestContext ctx;
    Fixture() : ctx({assets.path()}) { ctx.registry().add<Tuned>("Tuned"); }
    // Loads the scene Bad whatever `file` is, so the text has to be for that scene. Returns ""
    // when the load succeeds; an exception other than SceneError passes through.
    std::string loadError(const std::string& file, const std::string& text) {
        assets.write("scenes/" + file, text);
        try {
            ctx.runtime().loadSceneNow("Bad");
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
};

} // namespace

TEST(SceneLoader, ReadsEveryFieldKindAndBindsHandlersWithTheirArguments) {
    Fixture f;
    // B is defined in an included file, so the "#b" references in A can be resolved only once B
    // has been read too. Each "arg" has the JSON type its handler takes, and Plain, which takes
    // nothing, has none.
    f.assets.write("scenes/Good.json", R"({"scene": "Good", "include": ["parts/Extra.json"], "objects": [
        {"id": "a", "name": "A", "layer": 3, "components": [{"type": "Tuned",
            "count": 3, "speed": 2.5, "flag": true, "text": "hi", "offset": [1, 2, 3], "tint": "#ff800080",
            "turn": [0, 90, 0], "mode": "Ride", "curve": {"slip": 0.4, "value": 1}, "levels": [1, 2],
            "target": "#b", "other": "#b", "onClick": [
                {"object": "#b", "component": "Tuned", "handler": "Plain"},
                {"object": "#b", "component": "Tuned", "handler": "LevelSelect", "arg": 4},
                {"object": "#b", "component": "Tuned", "handler": "ChangeLanguage", "arg": "Arabic"},
                {"object": "#b", "component": "Tuned", "handler": "Accelerate", "arg": -0.5},
                {"object": "#b", "component": "Tuned", "handler": "Hold", "arg": true}]}]}
    ]})");
    f.assets.write("scenes/parts/Extra.json", R"({"objects": [{"id": "b", "name": "B", "components": [{"type": "Tuned"}]}]})");
    f.ctx.load("Good");
    auto* a = f.ctx.object("A")->getComponent<Tuned>();
    auto* b = f.ctx.object("B")->getComponent<Tuned>();
    EXPECT_EQ(a->count, 3);
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->text, "hi");
    EXPECT_EQ(a->offset, Vec3(1, 2, 3));
    // The second byte of "#ff800080" is green: hex 80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(a->tint.g, 128 / 255.0f, 1e-6f);
    // Three numbers are read as Euler angles in degrees and stored as a quaternion, so the way
    // back needs a tolerance.
    EXPECT_NEAR(math::toEuler(a->turn).y, 90, 1e-3f);
    EXPECT_EQ(a->mode, Mode::Ride);
    EXPECT_FLOAT_EQ(a->curve.slip, 0.4f);
    EXPECT_EQ(a->levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(a->target.get(), f.ctx.object("B"));
    EXPECT_EQ(a->other.get(), b);
    EXPECT_EQ(f.ctx.object("A")->layer(), 3);
    // The bindings sit on A but act on B: each call leaves its mark in a different member of B,
    // checked next.
    for (const HandlerBinding& binding : a->onClick) EXPECT_TRUE(binding.invoke());
    EXPECT_EQ(b->plain, 1);
    EXPECT_EQ(b->lastInt, 4);
    EXPECT_EQ(b->lastText, "Arabic");
    EXPECT_FLOAT_EQ(b->lastFloat, -0.5f);
    EXPECT_TRUE(b->held);

    // A binding whose target is gone is silently not called.
    f.ctx.scene().destroy(f.ctx.object("B"));
    // destroy() takes effect at the end of the frame, so without this step B would still be there
    // and the binding would still call it.
    f.ctx.step();
    EXPECT_FALSE(a->onClick[0].invoke());
}

TEST(SceneLoader, BadContentGivesOneErrorNamingFileObjectAndField) {
    struct Case {
        const char* what;
        const char* objects;
        const char* expected;
    };
    // Expected texts are substrings: the first cases spell out the path from the file on, later
    // ones just the part that matters. 3000000000 is legal JSON but above the int limit of
    // 2147483647, so it must be refused, not wrapped. The Hold case shows that 1 does not pass for
    // true.
    const Case cases[] = {
        {"unknown component", R"([{"id": "car", "components": [{"type": "Rocket"}]}])",
         "assets/scenes/Bad.json: object 'car': component 'Rocket': unknown component type"},
        {"unknown field", R"([{"id": "car", "components": [{"type": "Tuned", "sped": 2}]}])",
         "assets/scenes/Bad.json: object 'car': component 'Tuned': field 'sped': unknown field"},
        {"wrong type", R"([{"id": "car", "components": [{"type": "Tuned", "speed": "fast"}]}])",
         "object 'car': component 'Tuned': field 'speed': expected a number, got a text"},
        {"nested field", R"([{"id": "car", "components": [{"type": "Tuned", "curve": {"slip": true}}]}])",
         "field 'curve.slip': expected a number"},
        {"list item", R"([{"id": "car", "components": [{"type": "Tuned", "levels": [1, "two"]}]}])",
         "field 'levels[1]': expected a whole number"},
        {"a copy's own reference form",
         R"([{"id": "car", "components": [{"type": "Tuned", "target": {"$ext": 0}}]}])",
         "field 'target': expected a reference like \"#objectId\" or null, got an object"},
        {"dangling reference", R"([{"id": "car", "components": [{"type": "Tuned", "target": "#ghost"}]}])",
         "object 'car': component 'Tuned': field 'target': reference '#ghost' points at no object"},
        {"reference to a missing component",
         R"([{"id": "car", "components": [{"type": "Tuned", "other": "#box"}]}, {"id": "box"}])",
         "field 'other': has no component Tuned"},
        {"missing handler",
         R"([{"id": "car", "components": [{"type": "Tuned", "onClick": [{"object": "#car", "component": "Tuned", "handler": "Fly"}]}]}])",
         "field 'onClick[0]': Tuned has no handler \"Fly\""},
        {"handler argument kind",
         R"([{"id": "car", "components": [{"type": "Tuned", "onClick": [{"object": "#car", "component": "Tuned", "handler": "LevelSelect", "arg": "x"}]}]}])",
         "needs a whole-number arg"},
        {"bool handler given a number",
         R"([{"id": "car", "components": [{"type": "Tuned", "onClick": [{"object": "#car", "component": "Tuned", "handler": "Hold", "arg": 1}]}]}])",
         "needs a true/false arg"},
        {"duplicate id", R"([{"id": "car"}, {"id": "car"}])", "object 'car': duplicate object id"},
        {"unknown object key", R"([{"id": "car", "postion": [0, 0, 0]}])",
         "object 'car': unknown key \"postion\""},
        {"bad vector", R"([{"id": "car", "position": [0, 0]}])",
         "field 'position': expected a list of 3 numbers"},
        {"missing parent", R"([{"id": "car", "parent": "#garage"}])", "parent '#garage' does not exist"},
        {"missing template", R"([{"id": "car", "template": "Rocket"}])", "no template named \"Rocket\""},
        {"number out of range", R"([{"id": "car", "components": [{"type": "Tuned", "count": 3000000000}]}])",
         "number out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case keeps objects and files of one case out of the next.
        Fixture f;
        const std::string error =
            f.loadError("Bad.json", std::string(R"({"scene": "Bad", "objects": )") + c.objects + "}");
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(f.ctx.scene().objectCount(), 0u) << "nothing of a bad file is added";
    }
}

TEST(SceneLoader, BadFilesAreReportedByName) {
    Fixture f;
    EXPECT_NE(f.loadError("Bad.json", R"({"scene": "Bad", "objects": [)").find("assets/scenes/Bad.json: invalid JSON"),
              std::string::npos);
    EXPECT_NE(f.loadError("Bad.json", R"({"scene": "Bad", "include": ["gone.json"]})").find("assets/scenes/gone.json: cannot open"),
              std::string::npos);
    // With the next text this makes a loop, Bad.json to loop.json and back to Bad.json, which
    // would be followed without end if it were not detected.
    f.assets.write("scenes/loop.json", R"({"include": ["Bad.json"]})");
    EXPECT_NE(f.loadError("Bad.json", R"({"scene": "Bad", "include": ["loop.json"]})").find("include cycle"), std::string::npos);
    EXPECT_NE(f.loadError("Bad.json", R"({"scene": "Bad", "weather": {}})").find("unknown section \"weather\""),
              std::string::npos);
    try {
        f.ctx.runtime().loadSceneNow("Nowhere");
        // Reached only when nothing was thrown, so an unknown scene name cannot pass unnoticed.
        FAIL();
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("no scene named \"Nowhere\""), std::string::npos);
    }
}

TEST(SceneLoader, LayerNamesAndTheHierarchyComeFromData) {
    Fixture f;
    f.ctx.loadJson(R"({"layers": ["Default", "Road", "Player"], "objects": [
        {"id": "bike", "name": "Bike", "layer": "Player", "position": [0, 1, 0], "rotation": [0, 0, 30],
         "children": [{"id": "seat", "name": "Seat", "position": [0, 0.5, 0], "active": false}]}]})");
    GameObject* bike = f.ctx.object("Bike");
    // A layer name stands for its place in the "layers" list, counted from 0: Player is 2, Road is
    // 1.
    EXPECT_EQ(bike->layer(), 2);
    EXPECT_EQ(f.ctx.runtime().layerFromName("Road"), 1);
    // The lookup through the parent's transform finds the child although it is inactive.
    Transform* seat = bike->transform().find("Seat");
    ASSERT_NE(seat, nullptr);
    EXPECT_FALSE(seat->gameObject().activeSelf());
    EXPECT_NEAR(seat->position().x, -0.25f, 1e-5f);  // rolled 30 degrees: half a metre tilts left
    EXPECT_NEAR(bike->transform().eulerAngles().z, 30, 1e-3f);
}
