/*
 * Checks the car templates from two sides. One test loads a template into a small scene through
 * the normal loader, steps it and inspects the components and the references between them; the
 * other reads the same template as raw JSON next to its glTF model and compares the written
 * measurements with the mesh's corners. Both walk kKinds, and a SCOPED_TRACE names the kind in a
 * failure. The fatal ASSERT checks guard values used further down; one that fails ends the whole
 * test, so the kinds after it are not looked at.
 */
#include "bike/PoliceLights.h"
#include "platform/audio/AudioSource.h"
#include "platform/model/GltfModel.h"
#include "platform/physics/Collider.h"
#include "platform/render/Bounds.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "support/SceneTestContext.h"
#include "traffic/AIVehicle.h"
#include "traffic/DestroyGameObject.h"
#include "traffic/VehicleControl.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = VANTREL_ASSETS_DIR;

// `name` serves three ways: as the template to load, as the name of the loaded object and as the
// stem of the JSON file under templates. `model` is relative to kAssets and must equal the string
// the renderers carry. `police` demands PoliceLights when true and their absence when false.
struct Kind {
    const char* name;
    const char* model;
    bool police;
};
const Kind kKinds[] = {
    {"CarSedan", "cars/sedan.glb", false},  {"CarHatchback", "cars/hatchback.glb", false},
    {"CarVan", "cars/van.glb", false},      {"CarTaxi", "cars/taxi.glb", false},
    {"CarPolice", "cars/police.glb", true},
};

// A car template on a flat street (the build tree's generated clips are found by name).
void loadCar(SceneTestContext& ctx, const std::string& name) {
    // The ground box is 1 m high and centred at y = -0.5, which puts its top at y = 0, the height
    // the wheels are set to rest on. The car gets no name here, so it keeps the one from its
    // template, by which the test finds it.
    ctx.loadJson(json{{"objects",
                       {{{"id", "car"}, {"template", name}},
                        {{"id", "ground"},
                         {"name", "Ground"},
                         {"tag", "street"},
                         {"layer", 10},
                         {"position", {0, -0.5, 0}},
                         {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}}}}}});
}

// The box around the mesh's corners (those below `belowY`).
Bounds boundsOf(const GltfMesh& mesh, float belowY = std::numeric_limits<float>::max()) {
    // Both corners start beyond the opposite extreme, so the first vertex accepted sets them both.
    // With no vertex below `belowY` they stay inverted and the box means nothing.
    Vec3 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
    for (const GltfPrimitive& p : mesh.primitives)
        for (const Vec3& v : p.positions)
            if (v.y < belowY) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
    return Bounds::fromMinMax(lo, hi);
}

}  // namespace

TEST(CarTemplates, EveryKindLoadsAsACompleteTrafficCar) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        SceneTestContext ctx;
        // Capturing starts before the load, so errors reported while the template is built count
        // as well as those from the five steps.
        LogCapture log;
        loadCar(ctx, kind.name);
        ctx.step(5);
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        GameObject* car = ctx.object(kind.name);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->tag(), "Vehicle");
        EXPECT_EQ(car->layer(), 12);

        auto* driver = car->getComponent<AIVehicle>();
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->vehicleStatus, VehicleStatus::AI);
        // Layers 8, 12 and 13 give 256 + 4096 + 8192 = 12544. The car itself is on layer 12; the
        // ground from loadCar is on layer 10, outside the mask, so the road is no obstacle.
        EXPECT_EQ(driver->layerMask, (1 << 8) | (1 << 12) | (1 << 13)) << "the bike, cars and people only";
        ASSERT_TRUE(driver->raycastPoint);
        EXPECT_GT(driver->raycastPoint->transform().localPosition().z, 1.5f) << "rays start at the front";

        auto* control = car->getComponent<VehicleControl>();
        ASSERT_NE(control, nullptr);
        const auto& w = control->carWheels.wheels;
        // Same order as wheelNames, and the checks below rely on it: 0 and 1 are the front pair, 0
        // and 2 the right side.
        const Transform* wheels[] = {w.frontRight.get(), w.frontLeft.get(), w.backRight.get(),
                                     w.backLeft.get()};
        const char* wheelNames[] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(wheels[i], nullptr) << wheelNames[i];
            EXPECT_EQ(wheels[i]->gameObject().name(), wheelNames[i]);
            // Direct children of the car, so the local positions compared below are in the car's
            // own axes.
            EXPECT_EQ(wheels[i]->parent(), &car->transform());
        }
        // Right wheels on +x, front wheels on +z.
        EXPECT_GT(wheels[0]->localPosition().x, 0);
        EXPECT_LT(wheels[1]->localPosition().x, 0);
        EXPECT_GT(wheels[0]->localPosition().z, wheels[2]->localPosition().z);
        EXPECT_TRUE(w.backWheelDrive);
        EXPECT_EQ(control->carLights.brakeLights.size(), 2u);
        for (const auto& light : control->carLights.brakeLights) {
            ASSERT_TRUE(light);
            EXPECT_LT(light->transform().localPosition().z, 0) << "brake lights at the rear";
        }
        EXPECT_FALSE(control->carLights.reverseLights.empty());
        ASSERT_TRUE(control->carSounds.IdleEngine);
        EXPECT_EQ(control->carSounds.IdleEngine->clip().name, "car_engine");
        EXPECT_TRUE(control->carSounds.IdleEngine->loop);
        ASSERT_TRUE(control->carSounds.horn);
        EXPECT_FALSE(control->carSounds.horn->loop);
        EXPECT_FALSE(control->carSounds.horn->playOnAwake);
        EXPECT_TRUE(control->carParticles.brakeParticlePerfab);
        std::vector<std::string> grounds;
        for (const auto& g : control->carSetting.hitGround) {
            grounds.push_back(g.tag);
            EXPECT_TRUE(g.brakeSound.clip) << g.tag;
            EXPECT_TRUE(g.groundSound.clip) << g.tag;
        }
        // Sorted because the order in the template does not matter; comparing whole lists also
        // catches a missing, extra or doubled tag.
        std::sort(grounds.begin(), grounds.end());
        EXPECT_EQ(grounds, (std::vector<std::string>{"dirt", "grass", "sidewalk", "street"}));

        auto* recycler = car->getComponent<DestroyGameObject>();
        ASSERT_NE(recycler, nullptr);
        EXPECT_TRUE(recycler->vehicle);
        EXPECT_FALSE(recycler->human);
        EXPECT_EQ(recycler->myRoot.get(), car);
        ASSERT_TRUE(recycler->myBody);
        ASSERT_TRUE(recycler->myBody.mesh);
        EXPECT_EQ(recycler->myBody.mesh->gameObject().name(), "Body");
        EXPECT_EQ(recycler->myBody.mesh->model(), kind.model);
        EXPECT_TRUE(fs::is_regular_file(kAssets / kind.model));

        auto* lights = car->getComponent<PoliceLights>();
        EXPECT_EQ(lights != nullptr, kind.police);
        if (lights) {
            EXPECT_TRUE(lights->activeLight);
            ASSERT_FALSE(lights->RedLights.empty());
            ASSERT_FALSE(lights->BlueLights.empty());
            for (const auto& l : lights->RedLights) EXPECT_GT(l.get()->color.r, l.get()->color.b);
            for (const auto& l : lights->BlueLights) EXPECT_GT(l.get()->color.b, l.get()->color.r);
            ASSERT_TRUE(lights->policeAudioSource);
            EXPECT_EQ(lights->policeAudioSource->clip().name, "siren");
            EXPECT_TRUE(lights->policeAudioSource->isPlaying());
        }
    }
}

// The template's measurements must agree with its model: a wheel radius the body does not know makes
// the car float or sink, and wheels away from the arches show through the body.
TEST(CarTemplates, ModelsFitTheirTemplatesAndTheCityRoads) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // Read without the loader, so the numbers compared are the ones written in the file. A
        // missing file makes the parse throw, which fails the test.
        std::ifstream in(kAssets / "templates" / (std::string(kind.name) + ".json"));
        const json root = json::parse(in)["objects"][0];
        std::string error;
        const auto model = GltfModel::load(kAssets / kind.model, error);
        ASSERT_TRUE(model) << error;
        const GltfMesh* body = model->findMesh("Body");
        const GltfMesh* wheel = model->findMesh("Wheel");
        ASSERT_TRUE(body && wheel);

        // Every mesh a renderer of the template names is in the model.
        std::function<void(const json&)> visit = [&](const json& o) {
            // Objects without components or children yield an empty list, so the recursion ends at
            // the leaves instead of throwing.
            for (const json& c : o.value("components", json::array()))
                if (c["type"] == "MeshRenderer") {
                    EXPECT_EQ(c["model"], kind.model);
                    EXPECT_NE(model->findMesh(c["modelMesh"]), nullptr) << c["modelMesh"];
                }
            for (const json& child : o.value("children", json::array())) visit(child);
        };
        visit(root);

        const Bounds size = boundsOf(*body, 0.9f);  // below the mirrors
        const float length = size.size().z, width = size.size().x;
        EXPECT_GE(length, 4.2f);
        EXPECT_LE(length, 5.2f);
        EXPECT_GE(width, 1.7f);
        EXPECT_LE(width, 2.0f);
        EXPECT_NEAR(size.center.z, 0, 0.15f) << "the origin lies between the axles";

        const Bounds tyre = boundsOf(*wheel);
        const float radius = tyre.extents.y;
        // Stays 0 when the template has no VehicleControl, so the comparison below fails instead
        // of being skipped.
        float setRadius = 0;
        for (const json& c : root["components"])
            if (c["type"] == "VehicleControl") setRadius = c["carWheels"]["setting"]["Radius"];
        EXPECT_NEAR(setRadius, radius, 0.01f);
        for (const json& c : root["components"])
            if (c["type"] == "BoxCollider") {
                // Centre minus half the height: a box centred at 0.8 and 1 m high ends at 0.3 and
                // passes.
                const float bottom = c["center"][1].get<float>() - c["size"][1].get<float>() / 2;
                EXPECT_GE(bottom, 0.25f) << "the wheels carry the body";
            }
        for (const json& child : root["children"]) {
            const std::string name = child["name"];
            // Searching backwards from position 0 is a starts-with test, so children with other
            // names are passed over.
            if (name.rfind("Wheel", 0) != 0) continue;
            SCOPED_TRACE(name);
            const float x = child["position"][0], y = child["position"][1], z = child["position"][2];
            EXPECT_NEAR(y, radius, 0.01f) << "on the ground at rest";
            EXPECT_LE(std::abs(x) + tyre.extents.x, width / 2) << "inside the body's sides";
            // For a 4.6 m body and a radius of 0.33 the limit on |z| is 2.3 - 0.3 - 0.33 = 1.67.
            EXPECT_LE(std::abs(z) + radius, length / 2 - 0.3f) << "under the body, not beyond it";
            int inside = 0;  // body corners within the turning tyre: the wheel misses its arch
            // The tyre is taken as a cylinder about the x axis, 2 cm larger in radius than its
            // mesh. Corners are compared with the wheel's position directly, so the body mesh must
            // share the car's origin.
            for (const GltfPrimitive& p : body->primitives)
                for (const Vec3& v : p.positions)
                    inside +=
                        std::abs(v.x - x) < tyre.extents.x && std::hypot(v.y - y, v.z - z) < radius + 0.02f;
            EXPECT_EQ(inside, 0);
        }
    }
}
