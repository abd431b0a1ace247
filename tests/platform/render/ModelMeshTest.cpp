// Renderers and colliders drawing meshes of glTF model files.
#include "platform/model/GltfModel.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelMesh.h"
#include "platform/render/RenderSystem.h"
#include "support/GlTestRuntime.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// "Block": a coloured quad on the ground (paint) and an upright triangle without normals or colours
// (windows that glow at night); "Lamp": one triangle.
GltfModel blocks() {
    GltfModel m;
    m.materials.push_back({"Paint", Color{0.8f, 0.7f, 0.6f, 1}, Color::black(), false});
    m.materials.push_back({"Window", Color{0.1f, 0.1f, 0.2f, 1}, Color{2.0f, 1.6f, 0.8f, 1}, true});
    GltfPrimitive quad;
    // The indices 0, 2, 1 wind so that the face looks up: (4,0,4) x (4,0,0) = (0,16,0), in
    // agreement with the normals given here.
    quad.positions = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    quad.normals.assign(4, Vec3(0, 1, 0));
    quad.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad.colors.assign(4, Color{1, 0, 0, 1});
    quad.indices = {0, 2, 1, 0, 3, 2};
    quad.material = 0;
    GltfPrimitive wall;
    // Normals, uv and colours stay empty, so the loader has to fill them in when it merges this
    // primitive with the quad.
    wall.positions = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
    wall.indices = {0, 1, 2};
    wall.material = 1;
    m.meshes.push_back({"Block", {quad, wall}});
    // The copy keeps material index 1, which makes the lamp a night-lit mesh without vertex
    // colours.
    GltfPrimitive lamp = wall;
    m.meshes.push_back({"Lamp", {lamp}});
    return m;
}

// The model written to a .glb in a fresh folder.
struct ModelFile {
    // Has to be declared before path: members are initialised in declaration order and path is
    // built from dir.
    TempDir dir;
    std::string path = (dir.path() / "blocks.glb").string();
    ModelFile() {
        std::string error;
        // An EXPECT and not an ASSERT, because the ASSERT macros return from the function and
        // cannot be used in a constructor. After a failed write the test therefore runs on.
        EXPECT_TRUE(blocks().writeGlb(path, error)) << error;
    }
};

// Builds a scene object with a single MeshRenderer. The id doubles as the name, so tests can look
// the object up by the same word that error lines quote. The fields are taken by value, so adding
// the type does not touch the caller's JSON.
nlohmann::json renderer(const std::string& id, nlohmann::json fields) {
    fields["type"] = "MeshRenderer";
    return {{"id", id}, {"name", id}, {"components", {fields}}};
}

}  // namespace

TEST(ModelMesh, PrimitivesMergeIntoOneMeshWithTheFirstMaterial) {
    ModelFile file;
    const ModelMesh::Loaded loaded = ModelMesh::load(file.path, "Block");
    ASSERT_TRUE(loaded.mesh) << loaded.error;
    const Mesh& mesh = *loaded.mesh->mesh;
    EXPECT_EQ(mesh.validate(), "");
    ASSERT_EQ(mesh.vertices().size(), 7u);
    // The wall's indices follow the quad's vertices.
    EXPECT_EQ(mesh.triangles(), (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2, 4, 5, 6}));
    // The wall had no normals: they are made from its face (the triangle in the x-y plane faces +z).
    EXPECT_EQ(mesh.normals()[0], Vec3(0, 1, 0));
    for (int i = 4; i < 7; ++i) EXPECT_NEAR(glm::dot(mesh.normals()[i], Vec3(0, 0, 1)), 1, 1e-5f) << i;
    // Vertex colours where the file has them, white where a primitive has none; uv likewise.
    EXPECT_EQ(mesh.colors()[3], (Color{1, 0, 0, 1}));
    // Vertex 5 is the wall's second one (4 + 1). The quad brings colours, so the merged mesh needs
    // an entry for each vertex and the wall's are padded with white.
    EXPECT_EQ(mesh.colors()[5], Color::white());
    EXPECT_EQ(mesh.uv().size(), 7u);
    // The union of both primitives: x and z reach 4 through the quad, y reaches 3 through the
    // wall.
    EXPECT_EQ(mesh.bounds().max(), Vec3(4, 3, 4));

    // The quad comes first, so Paint is used for the wall as well and Window's night glow does not
    // appear in this mesh.
    const Material& m = loaded.mesh->material;
    EXPECT_EQ(m.color, (Color{0.8f, 0.7f, 0.6f, 1}));
    EXPECT_TRUE(m.vertexColor);
    EXPECT_FALSE(m.vertexAlpha);
    EXPECT_FALSE(m.transparent());

    // A mesh of one night-lit primitive without colours brings that material, without vertex colours.
    const ModelMesh::Loaded lamp = ModelMesh::load(file.path, "Lamp");
    ASSERT_TRUE(lamp.mesh) << lamp.error;
    EXPECT_TRUE(lamp.mesh->material.nightEmissive);
    EXPECT_EQ(lamp.mesh->material.emissive, (Color{2.0f, 1.6f, 0.8f, 1}));
    EXPECT_FALSE(lamp.mesh->material.vertexColor);
    // Unlike in Block, no primitive here has colours, so the list stays empty and is not padded
    // with white.
    EXPECT_TRUE(lamp.mesh->mesh->colors().empty());
}

TEST(ModelMesh, RenderersNamingTheSameMeshShareItAcrossReloads) {
    ModelFile file;
    // Returns equal JSON on each call, so the second load differs from the first in nothing but
    // being a reload.
    auto scene = [&file] {
        return nlohmann::json{
            {"objects",
             {renderer("a", {{"model", file.path}, {"modelMesh", "Block"}, {"static", true}}),
              renderer("b", {{"model", file.path}, {"modelMesh", "Block"}}),
              renderer("own",
                       {{"model", file.path}, {"modelMesh", "Block"}, {"material", {{"color", {0, 0, 1}}}}}),
              renderer("first", {{"model", file.path}}),
              renderer("lamp", {{"model", file.path}, {"modelMesh", "Lamp"}})}}};
    };
    SceneTestContext ctx;
    LogCapture log;
    ctx.loadJson(scene());
    // Looks the object up anew on each call, so it also works after a reload, when pointers into
    // the previous scene must not be used.
    auto meshOf = [&ctx](const char* name) { return ctx.scene().find(name)->getComponent<MeshRenderer>(); };
    // Holding this pointer keeps the mesh alive over the reload. The comparison afterwards
    // therefore cannot succeed by a new mesh landing at a freed address.
    const std::shared_ptr<const Mesh> shared = meshOf("a")->mesh();
    ASSERT_TRUE(shared);
    EXPECT_EQ(meshOf("b")->mesh(), shared);
    // Overriding the material leaves the mesh shared.
    EXPECT_EQ(meshOf("own")->mesh(), shared);
    EXPECT_EQ(meshOf("first")->mesh(), shared);  // no mesh name: the file's first mesh
    EXPECT_NE(meshOf("lamp")->mesh(), shared);
    EXPECT_EQ(meshOf("a")->material().color, (Color{0.8f, 0.7f, 0.6f, 1}));
    EXPECT_TRUE(meshOf("a")->material().vertexColor);
    // A material in the scene replaces the model's.
    EXPECT_EQ(meshOf("own")->material().color, (Color{0, 0, 1, 1}));
    // The replacement is complete: the model's vertex colour flag is not carried over into the
    // scene's material.
    EXPECT_FALSE(meshOf("own")->material().vertexColor);
    EXPECT_TRUE(meshOf("lamp")->material().nightEmissive);

    // Copies draw the same mesh with the same material.
    GameObject* copy = ctx.scene().instantiate(*ctx.scene().find("a"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<MeshRenderer>()->mesh(), shared);
    EXPECT_EQ(copy->getComponent<MeshRenderer>()->material(), meshOf("a")->material());

    // Reloading builds nothing new: the very same mesh, so the renderer uploads nothing again.
    ctx.loadJson(scene());
    EXPECT_EQ(meshOf("a")->mesh(), shared);
    // The streamed front() is evaluated only when the check fails, which means the list has at
    // least one entry.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST(ModelMesh, AMissingFileOrMeshIsOneLineNamingObjectFieldAndFile) {
    ModelFile file;
    // This file exists but is no glTF, so it reaches the parsing step that the missing file never
    // gets to.
    const std::string notGltf = file.dir.write("notes.glb", "not a model").string();
    struct Case {
        std::string model, modelMesh, field;
    };
    // A file that is missing or unreadable is blamed on 'model'; a good file lacking the mesh is
    // blamed on 'modelMesh'.
    const Case cases[] = {
        {"city/meshes/nowhere.glb", "", "field 'model'"},
        {notGltf, "Block", "field 'model'"},
        {file.path, "Tower", "field 'modelMesh'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + " " + c.modelMesh);
        // A fresh scene and log for each case, so that the error count below belongs to this case
        // alone.
        SceneTestContext ctx;
        LogCapture log;
        nlohmann::json collider = {{"type", "MeshCollider"}, {"model", c.model}, {"modelMesh", c.modelMesh}};
        ctx.loadJson(nlohmann::json{{"objects",
                                     {renderer("broken", {{"model", c.model}, {"modelMesh", c.modelMesh}}),
                                      {{"id", "ground"}, {"name", "Ground"}, {"components", {collider}}},
                                      renderer("fine", {{"mesh", "Box"}})}}});
        // The game goes on: the scene loaded, the broken renderer draws nothing.
        ASSERT_NE(ctx.scene().find("fine"), nullptr);
        EXPECT_FALSE(ctx.scene().find("broken")->getComponent<MeshRenderer>()->mesh());
        EXPECT_EQ(ctx.scene().find("Ground")->getComponent<MeshCollider>()->triangleCount(), 0u);
        // One line from the renderer and one from the collider, in scene order; "fine" adds none.
        // It is an ASSERT because the loop below indexes both entries.
        ASSERT_EQ(log.errors().size(), 2u);
        // Only the file name is looked for, so the lines may show the path in a longer or shorter
        // form.
        const std::string shown = std::filesystem::path(c.model).filename().string();
        for (const auto& [line, object] :
             {std::pair{log.errors()[0], "object 'broken'"}, std::pair{log.errors()[1], "object 'ground'"}}) {
            // The quoted name is the object's id: the collider's line says 'ground', although the
            // object is named "Ground".
            EXPECT_NE(line.find(object), std::string::npos) << line;
            EXPECT_NE(line.find(c.field), std::string::npos) << line;
            EXPECT_NE(line.find(shown), std::string::npos) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            if (c.field == "field 'modelMesh'") {
                // When the file is fine but the mesh is not in it, the line must also quote the
                // mesh name that was asked for.
                EXPECT_NE(line.find("\"" + c.modelMesh + "\""), std::string::npos) << line;
            }
        }
    }
}

TEST(ModelMesh, ColliderTakesEveryPrimitiveOfTheMesh) {
    ModelFile file;
    SceneTestContext ctx;
    ctx.loadJson(nlohmann::json{
        {"objects",
         {{{"id", "ground"},
           {"name", "Ground"},
           {"components", {{{"type", "MeshCollider"}, {"model", file.path}, {"modelMesh", "Block"}}}}}}}});
    const MeshCollider& c = *ctx.scene().find("Ground")->getComponent<MeshCollider>();
    // Two triangles from the quad and one from the wall, over 4 + 3 vertices.
    EXPECT_EQ(c.triangleCount(), 3u);
    EXPECT_EQ(c.vertices().size(), 7u);
    // The wall's last index, 2, moved past the quad's four vertices: 2 + 4 = 6.
    EXPECT_EQ(c.triangles().back(), 6u);
}

TEST(ModelMeshGl, AModelMeshDrawsItsVertexColoursInOneDraw) {
    GlTestRuntime gl(100, 100);
    if (!gl.available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << gl.why();
    ModelFile file;
    // White ambient light and a sun of zero intensity leave the pixel equal to material colour
    // times vertex colour. The camera looks straight down from (2, 6, 2), above the middle of the
    // 4 x 4 quad, so the image centre falls on it.
    gl.loadJson(nlohmann::json{{"render", {{"ambient", {1, 1, 1}}, {"sun", {{"intensity", 0}}}}},
                               {"objects",
                                {{{"id", "cam"},
                                  {"name", "Cam"},
                                  {"position", {2, 6, 2}},
                                  {"rotation", {90, 0, 0}},
                                  {"components", {{{"type", "Camera"}}}}},
                                 renderer("block", {{"model", file.path}, {"modelMesh", "Block"}})}}});
    gl.step();
    const auto p = gl.capture();
    ASSERT_EQ(p.width, 100);
    // The red quad times the paint colour (0.8, 0.7, 0.6).
    const std::uint8_t* centre = p.at(50, 50);
    // Red is 1 x 0.8 x 255 = 204; green and blue are multiplied by the vertex colour's zeros.
    EXPECT_NEAR(centre[0], 204, 3);
    EXPECT_LT(centre[1], 3);
    EXPECT_LT(centre[2], 3);
    EXPECT_EQ(gl.render().stats().drawCalls, 2);  // the sky and the block
}
