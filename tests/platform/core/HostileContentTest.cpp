// Scene and template files a careless editor or a hostile tester could write: whatever is in them,
// the loader ends with one SceneError line naming the file and where in it, never a crash.
#include "platform/core/Fields.h"
#include "platform/core/SceneError.h"
#include "platform/physics/PhysicsSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only `gains` carries a limit, so a `speed` error can come only from a number that does not fit a
// float, while `gains` also refuses values below 0.
class Tuned : public Behaviour {
public:
    float speed = 0;
    std::vector<float> gains;
    void describe(Fields& f) override { f("speed", speed)("gains", gains, Limit::nonNegative()); }
};

// Members are built in this order and destroyed in reverse: the context needs the path of `assets`
// when it is constructed, and the folder outlives it. `Tuned` is registered before a scene is
// loaded, otherwise its cases would fail as an unknown component type.
struct Fixture {
    TempDir assets;
    SceneTestContext ctx;
    LogCapture log;
    Fixture() : ctx({assets.path()}) { ctx.registry().add<Tuned>("Tuned"); }

    // The error of loading scene `name`, "" when it loads.
    std::string loadError(const std::string& name) {
        // Catches SceneError alone, so a different exception type escapes and fails the test
        // instead of passing as an error text.
        try {
            ctx.runtime().loadSceneNow(name);
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
    // Splices `objects` into the file as raw text, so a case can hold numbers a JSON writer would
    // not produce. It must be a complete JSON array.
    std::string sceneError(const std::string& objects) {
        assets.write("scenes/Bad.json", R"({"scene": "Bad", "objects": )" + objects + "}");
        return loadError("Bad");
    }
    int errorsMentioning(const std::string& text) const {
        int n = 0;
        for (const std::string& line : log.errors()) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

// nested(3) gives [[[]]]: the brackets match, so only the depth can be the reason for a refusal.
// The depth must not be negative, as it becomes a string size.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(HostileContent, JsonTheLibraryRejectsEndsAsOneSceneErrorNamingTheFile) {
    struct Case {
        const char* what;
        std::string objects;
        const char* expected;
    };
    // 1e999 lies beyond the largest double, about 1.8e308, so these numbers fail while the text is
    // parsed, before a field is looked at. The 5000 brackets are far past the 128 levels named in
    // the error.
    const Case cases[] = {
        {"a number too large for a double", R"([{"id": "a", "position": [1e999, 0, 0]}])",
         "assets/scenes/Bad.json: invalid JSON: number overflow parsing '1e999'"},
        {"a negative one", R"([{"id": "a", "components": [{"type": "Tuned", "speed": -1e999}]}])",
         "assets/scenes/Bad.json: invalid JSON: number overflow"},
        {"nesting past the limit",
         R"([{"id": "a", "components": [{"type": "Tuned", "gains": )" + nested(5000) + "}]}]",
         "assets/scenes/Bad.json: invalid JSON: nested deeper than 128 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const std::string error = f.sceneError(c.objects);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(HostileContent, BadIncludedFilesAndTemplatesNameTheirOwnFile) {
    Fixture f;
    f.assets.write("scenes/parts/Huge.json", R"({"objects": [{"id": "h", "scale": [1, 1e999, 1]}]})");
    f.assets.write("scenes/Inc.json", R"({"scene": "Inc", "include": ["parts/Huge.json"]})");
    f.assets.write("templates/Crate.json",
                   R"({"template": "Crate", "objects": [{"id": "c", "position": [0, 1e999, 0]}]})");
    f.assets.write("scenes/Tpl.json", R"({"scene": "Tpl", "objects": [{"id": "t", "template": "Crate"}]})");
    // One name of 5000 characters is longer than common file systems accept, so it may fail
    // differently from a plain missing file. The check below asks only for a SceneError with a
    // path in it.
    f.assets.write("scenes/Long.json",
                   R"({"scene": "Long", "include": [")" + std::string(5000, 'x') + R"("]})");

    EXPECT_NE(f.loadError("Inc").find("assets/scenes/parts/Huge.json: invalid JSON: number overflow"),
              std::string::npos);
    // The template is reached through an object, so the message chains both places: scene file,
    // object 't', then the template file with the parser's complaint.
    const std::string error = f.loadError("Tpl");
    EXPECT_NE(
        error.find(
            "assets/scenes/Tpl.json: object 't': assets/templates/Crate.json: invalid JSON: number overflow"),
        std::string::npos)
        << error;
    // Instantiates a hand-built template without a scene load. The bad layer -1 then gives a null
    // result and one logged error, not a thrown SceneError.
    EXPECT_EQ(f.ctx.scene().instantiate(*std::make_shared<Template>(
                  "Crate", "assets/templates/Crate.json", Json::array({{{"id", "c"}, {"layer", -1}}}))),
              nullptr);
    EXPECT_EQ(f.errorsMentioning("assets/templates/Crate.json: object 'c': \"layer\" must be 0..31"), 1);
    EXPECT_NE(f.loadError("Long").find("assets/scenes/"), std::string::npos);
}

TEST(HostileContent, ABadSceneFileIsReportedOnceAndSkippedByTheIndex) {
    Fixture f;
    f.assets.write("scenes/Good.json", R"({"scene": "Good", "objects": [{"id": "g", "name": "G"}]})");
    f.assets.write("scenes/Broken.json",
                   R"({"scene": "Broken", "objects": [{"id": "b", "position": [1e999, 0, 0]}]})");
    f.assets.write("scenes/Nameless.json", R"({"objects": []})");
    EXPECT_EQ(f.loadError("Good"), "");
    // The second load shows that the bad neighbours are not reported again: the counts below still
    // have to be 1.
    EXPECT_EQ(f.loadError("Good"), "");
    EXPECT_NE(f.ctx.object("G"), nullptr);
    EXPECT_EQ(f.errorsMentioning("assets/scenes/Broken.json: invalid JSON"), 1);
    EXPECT_EQ(f.errorsMentioning("assets/scenes/Nameless.json: a scene file needs a \"scene\" name"), 1);
    EXPECT_EQ(f.ctx.runtime().assets().sceneNames(), std::vector<std::string>{"Good"});
    // Asked for by its file name, the bad file itself is the load's error.
    EXPECT_NE(f.loadError("Broken").find("assets/scenes/Broken.json: invalid JSON"), std::string::npos);
    EXPECT_NE(f.ctx.object("G"), nullptr) << "the scene that was loaded stays";
}

// These numbers are legal JSON and fit a double, so the parser takes them and the refusal comes
// when a value is read into its field.
TEST(HostileContent, NumbersAreCheckedAgainstTheirFieldsMeaning) {
    struct Case {
        const char* what;
        const char* objects;
        const char* expected;  // "" when it loads
    };
    // A float ends near 3.4e38, so 1e300, -4e38 and 1e39 are too large for one. 4294967296 is
    // 2^32: cut to 32 bits it would become 0, a valid layer, so the range test has to see the full
    // number. For `fieldOfView` both ends are excluded, 0 and 180, while 179.9 loads; `gains`
    // accepts 0, but a collider size, a radius or a mass does not.
    const Case cases[] = {
        {"a float that overflows", R"([{"id": "a", "components": [{"type": "Tuned", "speed": 1e300}]}])",
         "object 'a': component 'Tuned': field 'speed': the number 1e+300 is out of range"},
        {"a vector item that overflows", R"([{"id": "a", "position": [0, -4e38, 0]}])",
         "object 'a': field 'position': the number -4e+38 is out of range"},
        {"a list item below its limit",
         R"([{"id": "a", "components": [{"type": "Tuned", "gains": [1, -0.5]}]}])",
         "field 'gains': must not be negative, got -0.5"},
        {"a zero box", R"([{"id": "a", "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]}])",
         "object 'a': component 'BoxCollider': field 'size': must be above 0, got 0"},
        {"a negative radius", R"([{"id": "a", "components": [{"type": "SphereCollider", "radius": -1}]}])",
         "component 'SphereCollider': field 'radius': must be above 0, got -1"},
        {"a flat capsule", R"([{"id": "a", "components": [{"type": "CapsuleCollider", "height": 0}]}])",
         "component 'CapsuleCollider': field 'height': must be above 0"},
        {"no mass", R"([{"id": "a", "components": [{"type": "Rigidbody", "mass": 0}]}])",
         "component 'Rigidbody': field 'mass': must be above 0, got 0"},
        {"a wheel without mass", R"([{"id": "a", "components": [{"type": "WheelCollider", "mass": -20}]}])",
         "component 'WheelCollider': field 'mass': must be above 0"},
        {"a straight angle of view",
         R"([{"id": "a", "components": [{"type": "Camera", "fieldOfView": 180}]}])",
         "component 'Camera': field 'fieldOfView': must be between 0 and 180, got 180"},
        {"no angle of view", R"([{"id": "a", "components": [{"type": "Camera", "fieldOfView": 0}]}])",
         "field 'fieldOfView': must be between 0 and 180, got 0"},
        {"a near plane at the eye",
         R"([{"id": "a", "components": [{"type": "Camera", "nearClipPlane": 0}]}])",
         "field 'nearClipPlane': must be above 0"},
        {"a far plane behind", R"([{"id": "a", "components": [{"type": "Camera", "farClipPlane": -5}]}])",
         "field 'farClipPlane': must be above 0, got -5"},
        {"a light of no range", R"([{"id": "a", "components": [{"type": "Light", "range": 0}]}])",
         "component 'Light': field 'range': must be above 0"},
        {"a nested settings field", R"([{"id": "a", "components": [{"type": "WheelCollider",
            "forwardFriction": {"stiffness": -1}}]}])",
         "field 'forwardFriction.stiffness': must not be negative, got -1"},
        {"a float handler argument", R"([{"id": "a", "components": [{"type": "Button", "onClick": [
            {"object": "#a", "component": "Button", "handler": "x", "arg": 1e39}]}]}])",
         "field 'onClick[0]': the number 1e+39 is out of range"},
        {"no rotation at all", R"([{"id": "a", "rotation": [0, 0, 0, 0]}])",
         "field 'rotation': four rotation numbers must be a quaternion"},
        {"a layer past 32 bits", R"([{"id": "a", "layer": 4294967296}])",
         "object 'a': \"layer\" must be 0..31"},
        {"limits just inside", R"([{"id": "a", "components": [{"type": "Camera", "fieldOfView": 179.9,
            "nearClipPlane": 0.001}, {"type": "SphereCollider", "radius": 1e-4}, {"type": "Tuned", "gains": [0]}]}])",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const std::string error = f.sceneError(c.objects);
        // An empty expectation marks the case that must load, so the error checks below are
        // skipped for it.
        if (*c.expected == '\0') {
            EXPECT_EQ(error, "");
            continue;
        }
        // rfind with position 0 can match only at the start, so this tests a prefix: the message
        // begins with the file.
        EXPECT_EQ(error.rfind("assets/scenes/Bad.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(f.ctx.scene().objectCount(), 0u);
    }
}

// Unlike a bad object field, a bad number in these sections does not stop the load: the error is
// logged and the section's usable state stays.
TEST(HostileContent, SceneSectionsRefuseNumbersThatDoNotFit) {
    Fixture f;
    f.ctx.loadJson(R"({"layers": ["Default", "Road"], "physics": {"gravity": [0, -1e300, 0],
        "collisionMatrix": {"Road": [4294967296]}}, "objects": []})");
    PhysicsSystem& physics = *f.ctx.runtime().system<PhysicsSystem>();
    // One item that overflows drops the whole vector, not just its y.
    EXPECT_EQ(physics.gravity(), Vec3(0, -9.81f, 0));
    EXPECT_EQ(f.errorsMentioning("physics.gravity must be [x, y, z]; kept"), 1);
    // Road is layer 1 by its place in the list and Default is layer 0. 4294967296 cut to 32 bits
    // would be 0 and make Road collide with Default.
    EXPECT_FALSE(physics.layersCollide(1, 0)) << "a layer number past 32 bits is no layer, not layer 0";
}
