/*
 * Draws a RenderFrame with OpenGL: instance and joint data go up first, then the shadow map, the
 * camera views and the UI over the whole window. Within a view the order is sky, opaque meshes,
 * transparent meshes, particles. GL objects are made when first needed and cached in Impl by mesh
 * pointer, file name or image pointer; draw ends by dropping entries whose mesh is gone or whose
 * image went unused. The methods share GL's current state: texture unit 0 stays active and the lit
 * program stays current between batches.
 */
#include "platform/render/GlRenderer.h"

#include "platform/anim/Skeleton.h"
#include "platform/core/Log.h"
#include "platform/render/GlShaders.h"
#include "platform/render/GlShadowMap.h"
#include "platform/render/Png.h"
#include "platform/render/RenderFrame.h"
#include "platform/ui/UiDrawList.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

constexpr int kFloatsPerVertex = 12;          // position 3, normal 3, colour 4, uv 2
constexpr std::uint64_t kUnusedFrames = 120;  // an image the UI stopped drawing is freed after this
constexpr int kFloatsPerParticleVertex = 11;  // position 3, uv 2, colour 4, size 1, streak 1
constexpr float kMinStreakPixels = 1.5f;      // narrower streaks would break up into dots
constexpr int kMaxDrawLights = 16;            // the lit shader's arrays
constexpr GLint kShadowUnit = 2;              // texture units: 0 material, 1 scene depth, 2 shadow map

// A linked program together with its uniform locations, each looked up by name once and then
// remembered.
struct Program {
    GLuint id = 0;
    std::map<std::string, GLint> locations;
    GLint at(const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        // A name the program does not have gives -1, which is remembered too. The glUniform calls
        // ignore location -1, so callers need no check.
        return locations[name] = glGetUniformLocation(id, name);
    }
};

// `define` (optional) goes right after the source's version line.
GLuint compile(GLenum kind, const char* source, const char* label, const char* define) {
    const GLuint s = glCreateShader(kind);
    const std::string text = source;
    // GLSL wants the version line before anything else, so the define cannot simply go in front.
    // For "#version 330\n..." the newline is at 12 and the text splits at 13. Without a define the
    // head is empty and the tail is the whole source.
    const std::size_t line = define ? text.find('\n') + 1 : 0;
    const std::string head = text.substr(0, line), tail = text.substr(line);
    const char* parts[3] = {head.c_str(), define ? define : "", tail.c_str()};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // A failed shader is logged and still returned; linking then fails as well and logs under the
    // same label.
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::error("shader \"{}\" does not compile: {}", label, log);
    }
    return s;
}

Program link(const char* vs, const char* fs, const char* label, const char* define = nullptr) {
    Program p;
    p.id = glCreateProgram();
    const GLuint v = compile(GL_VERTEX_SHADER, vs, label, define),
                 f = compile(GL_FRAGMENT_SHADER, fs, label, define);
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // Deleting an attached shader only marks it. GL frees it together with the program, so nothing
    // else has to keep the two names.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        Log::error("shader \"{}\" does not link: {}", label, log);
    }
    // The joint matrices come from one buffer bound per draw.
    if (const GLuint block = glGetUniformBlockIndex(p.id, "Joints"); block != GL_INVALID_INDEX)
        glUniformBlockBinding(p.id, block, 0);
    return p;
}

void setColor3(GLint at, const Color& c, float scale = 1) {
    glUniform3f(at, c.r * scale, c.g * scale, c.b * scale);
}

// Interleaved float attributes 0..N-1 of the bound buffer, with the given component counts.
template <std::size_t N>
void floatAttributes(const int (&sizes)[N]) {
    // The stride has to be known before the first attribute is set, hence two passes. Sizes {3, 3,
    // 4, 2} give a stride of 48 bytes and offsets of 0, 12, 24 and 40.
    GLsizei stride = 0;
    for (int n : sizes) stride += n * static_cast<GLsizei>(sizeof(float));
    std::size_t offset = 0;
    for (GLuint a = 0; a < N; ++a) {
        glEnableVertexAttribArray(a);
        // The call records the buffer bound to GL_ARRAY_BUFFER at this moment in the bound vertex
        // array, so both must be bound by the caller. The pointer argument is a byte offset into
        // that buffer.
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[a]);
    }
}

// See-through surfaces blend over what is drawn and leave the depth buffer to the opaque ones.
void setBlending(bool transparent) {
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

}  // namespace

// The renderer's GL objects and caches. The names mean something only while `ready` is true: init
// makes the fixed ones, the maps fill as things are drawn, and release or contextLost ends them.
struct GlRenderer::Impl {
    std::filesystem::path root;
    bool ready = false;
    Program lit, sky, particles, ui, depth, litSkinned, depthSkinned;
    GlShadowMap shadowMap;
    GLuint emptyVao = 0, particleVao = 0, particleVbo = 0, uiVao = 0, uiVbo = 0, uiEbo = 0, instanceVbo = 0;
    GLuint whiteTexture = 0;
    GLuint jointBuffer = 0;      // the frame's joint blocks, each at a multiple of jointStride
    GLsizeiptr jointStride = 0;  // bytes: a block rounded up to the uniform buffer alignment
    std::vector<std::uint8_t> jointBytes;
    GLuint depthTexture = 0;  // the scene's depth, copied for soft particles
    int depthWidth = 0, depthHeight = 0;
    // Set back to 0 by each draw; shadow, sky, particle and UI calls count as well as those for
    // meshes.
    int drawCalls = 0;
    // readPixels takes its size from here, so it fits the picture last drawn and not a window
    // resized since.
    int width = 0, height = 0;  // of the last frame drawn
    std::uint64_t frameNumber = 0;

    struct GpuMesh {
        // The map key is a bare address, which a later mesh may get again. Comparing the locked
        // pointer tells the two apart, and the weak reference does not keep the mesh alive.
        std::weak_ptr<const Mesh> source;
        std::uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ebo = 0;
        // 0 marks an entry that is kept but not drawn, such as a mesh that failed validation.
        GLsizei indexCount = 0;
    };
    std::map<const Mesh*, GpuMesh> meshes;
    std::set<std::pair<const Mesh*, std::uint64_t>> badMeshes;  // reported once per version
    // A skinned mesh: the mesh's own buffers with its vertices' joints and weights beside them.
    struct GpuSkin {
        std::weak_ptr<const Mesh> source;
        // Compared by address only, to notice that the mesh is now drawn with another model.
        const SkinnedModel* model = nullptr;
        GLuint vao = 0, vbo = 0;
        GLsizei indexCount = 0;
    };
    std::map<const Mesh*, GpuSkin> skins;
    // Keyed by the path below `root`. Entries stay until release or contextLost, so a file changed
    // on disk is not read again before then.
    std::map<std::string, GLuint> textures;
    struct GpuImage {
        GLuint texture = 0;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };
    std::map<const UiImage*, GpuImage> images;

    void init();
    void release();
    const GpuMesh* upload(const std::shared_ptr<const Mesh>& mesh);
    const GpuSkin* uploadSkin(const SkinnedDraw& d);
    void uploadJoints(const RenderFrame& frame);
    void bindJoints(const SkinnedDraw& d);
    void drawSkinned(const RenderFrame& frame, const CameraView& view, bool transparent,
                     std::vector<std::uint16_t>& currentLights);
    void setSceneUniforms(Program& p, const RenderFrame& frame, const CameraView& view);
    void setMaterial(Program& p, const RenderSettings& s, const Material& mat);
    GLuint texture(const std::string& file);
    GLuint image(const UiImage& img);
    void drawShadowMap(const RenderFrame& frame);
    void bindInstances(const DrawBatch& b);
    void setShadowUniforms(Program& p, const RenderFrame& frame);
    // Sets the lit shader's light arrays to the batch's lights, unless it has them already.
    void setLights(Program& p, const RenderFrame& frame, const DrawBatch& b,
                   std::vector<std::uint16_t>& current);
    void drawView(const RenderFrame& frame, const CameraView& view);
    void drawSky(const RenderSettings& s, const CameraView& view);
    void copySceneDepth(const CameraView& view, int width, int height);
    void drawParticles(const RenderFrame& frame, const CameraView& view);
    void drawUi(const UiDrawList& list, int width, int height);
};

GlRenderer::GlRenderer(std::filesystem::path contentRoot) : impl_(std::make_unique<Impl>()) {
    // Only the path is stored here. The programs and buffers wait for the first draw, when a
    // context has to be current anyway.
    impl_->root = std::move(contentRoot);
}

// Once something has been drawn, the context must still be current here, unless contextLost was
// called; then release finds `ready` false and makes no GL call.
GlRenderer::~GlRenderer() { impl_->release(); }

int GlRenderer::drawCalls() const { return impl_->drawCalls; }

void GlRenderer::contextLost() {
    // The old names died with the context; deleting them would hit whatever the new one reuses.
    impl_->meshes.clear();
    impl_->skins.clear();
    impl_->textures.clear();
    impl_->images.clear();
    impl_->shadowMap.forget();
    // Makes the next draw run init again, which overwrites the fixed names (programs, buffers,
    // vertex arrays) that are not cleared here.
    impl_->ready = false;
}

// Makes everything that does not depend on a frame's content. It runs from draw whenever `ready`
// is false, so it must set each fixed name anew and may not rely on values from an earlier
// context.
void GlRenderer::Impl::init() {
    lit = link(gl_shaders::kLitVertex, gl_shaders::kLitFragment, "lit");
    sky = link(gl_shaders::kSkyVertex, gl_shaders::kSkyFragment, "sky");
    particles = link(gl_shaders::kParticleVertex, gl_shaders::kParticleFragment, "particles");
    ui = link(gl_shaders::kUiVertex, gl_shaders::kUiFragment, "ui");
    depth = link(gl_shaders::kDepthVertex, gl_shaders::kDepthFragment, "depth");
    litSkinned =
        link(gl_shaders::kLitVertex, gl_shaders::kLitFragment, "lit skinned", gl_shaders::kSkinnedDefine);
    depthSkinned = link(gl_shaders::kDepthVertex, gl_shaders::kDepthFragment, "depth skinned",
                        gl_shaders::kSkinnedDefine);
    // The core profile refuses to draw without a vertex array bound, even when no attribute is
    // read; the sky uses this one.
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &jointBuffer);
    GLint align = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    // The alignment is divided by below, so it must not be 0.
    align = std::max(align, 1);
    const GLsizeiptr block = kJointsPerSkin * static_cast<GLsizeiptr>(sizeof(Mat4));
    // Rounds up to a multiple of the alignment, since glBindBufferRange accepts no other offsets.
    // A block of 320 bytes with an alignment of 256 gives (320 + 255) / 256 = 2, so a stride of
    // 512.
    jointStride = (block + align - 1) / align * align;

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    // Position, uv, colour, size and streak flag: 11 floats as in kFloatsPerParticleVertex, in the
    // order drawParticles writes them. The two must change together.
    floatAttributes({3, 2, 4, 1, 1});

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glGenBuffers(1, &uiEbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo);
    // Two floats of position, two of uv and four of colour with no padding; the attribute pointers
    // below read the struct as it lies in memory.
    static_assert(sizeof(UiVertex) == 8 * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Bound wherever a material or UI batch has no picture of its own. Being 1x1 it is complete
    // with its single level, so it works with GL's default mipmapping filter.
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glGenTextures(1, &depthTexture);
    // The texture is new and has no storage yet. A size of 0 makes the first copySceneDepth
    // allocate it, also after a lost context.
    depthWidth = depthHeight = 0;
    ready = true;
}

void GlRenderer::Impl::release() {
    // Covers both a renderer that never drew and one whose context was lost; in neither case is
    // there a name to delete.
    if (!ready) return;
    for (auto& [key, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [key, t] : textures) glDeleteTextures(1, &t);
    for (auto& [key, i] : images) glDeleteTextures(1, &i.texture);
    for (auto& [key, k] : skins) {
        glDeleteVertexArrays(1, &k.vao);
        glDeleteBuffers(1, &k.vbo);
    }
    meshes.clear();
    skins.clear();
    textures.clear();
    images.clear();
    for (Program* p : {&lit, &sky, &particles, &ui, &depth, &litSkinned, &depthSkinned})
        glDeleteProgram(p->id);
    shadowMap.release();
    for (GLuint* vao : {&emptyVao, &particleVao, &uiVao}) glDeleteVertexArrays(1, vao);
    for (GLuint* b : {&particleVbo, &uiVbo, &uiEbo, &instanceVbo, &jointBuffer}) glDeleteBuffers(1, b);
    glDeleteTextures(1, &whiteTexture);
    glDeleteTextures(1, &depthTexture);
    ready = false;
}

// Gives the GPU copy of a mesh, filling or refilling it when the mesh object or its version has
// changed, or null when there is nothing to draw. The result points into a std::map, whose entries
// do not move when others are added. It leaves no vertex array bound after a refill, so callers
// bind theirs afterwards.
const GlRenderer::Impl::GpuMesh* GlRenderer::Impl::upload(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& g = meshes[mesh.get()];
    const bool same = g.vao && g.source.lock() == mesh && g.version == mesh->version();
    if (same) return g.indexCount > 0 ? &g : nullptr;
    const std::string problem = mesh->validate();
    if (!problem.empty()) {
        // insert reports whether the pair is new, so a broken mesh drawn every frame is logged
        // once for each version and again only after its contents change.
        if (badMeshes.insert({mesh.get(), mesh->version()}).second)
            Log::error("mesh \"{}\" is not drawn: {}", mesh->name(), problem);
        g.source = mesh;
        g.version = mesh->version();
        // An earlier, valid version may still be in the buffers; the count of 0 keeps it from
        // being drawn in place of the broken one.
        g.indexCount = 0;
        return nullptr;
    }
    if (!g.vao) {
        // The names are made once per entry and refilled for later versions. The vertex arrays of
        // uploadSkin refer to the same vertex and index buffers, so these names must not be
        // replaced.
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    const auto& v = mesh->vertices();
    std::vector<float> data(v.size() * kFloatsPerVertex);
    for (std::size_t i = 0; i < v.size(); ++i) {
        float* d = &data[i * kFloatsPerVertex];
        const Vec3 n = mesh->normals().empty() ? Vec3(0, 1, 0) : mesh->normals()[i];
        const Color c = mesh->colors().empty() ? Color::white() : mesh->colors()[i];
        const Vec2 uv = mesh->uv().empty() ? Vec2(0, 0) : mesh->uv()[i];
        const float values[kFloatsPerVertex] = {v[i].x, v[i].y, v[i].z, n.x, n.y,  n.z,
                                                c.r,    c.g,    c.b,    c.a, uv.x, uv.y};
        std::copy(values, values + kFloatsPerVertex, d);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // The index buffer's binding is part of the vertex array, so this must come after
    // glBindVertexArray(g.vao).
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->triangles().size() * sizeof(std::uint32_t)),
                 mesh->triangles().data(), GL_STATIC_DRAW);
    floatAttributes({3, 3, 4, 2});
    // Attributes 4 to 7 are the four columns of the instance matrix and step once per instance
    // instead of once per vertex. Their pointers are left to bindInstances, as the place in the
    // shared instance buffer differs from batch to batch.
    for (GLuint a = 4; a < 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // Unbound so that a later index buffer binding cannot change this vertex array.
    glBindVertexArray(0);
    g.source = mesh;
    g.version = mesh->version();
    g.indexCount = static_cast<GLsizei>(mesh->triangles().size());
    return g.indexCount > 0 ? &g : nullptr;
}

const GlRenderer::Impl::GpuSkin* GlRenderer::Impl::uploadSkin(const SkinnedDraw& d) {
    // The mesh itself goes up first: the skin's vertex array reads positions, normals, colours and
    // uvs from the mesh's buffer and shares its indices. A mesh that upload refuses is refused
    // here too.
    const GpuMesh* g = upload(d.batch.mesh);
    if (!g || !d.model) return nullptr;
    GpuSkin& k = skins[d.batch.mesh.get()];
    if (k.vao && k.source.lock() == d.batch.mesh && k.model == d.model)
        return k.indexCount > 0 ? &k : nullptr;
    k.source = d.batch.mesh;
    k.model = d.model;
    // Stays 0 if the check below fails, so an entry that held another model before is not drawn
    // with the wrong joints.
    k.indexCount = 0;
    const std::size_t n = d.batch.mesh->vertices().size();
    // Joints and weights are read by vertex index in the loop below, so each list needs exactly
    // one entry per vertex.
    if (d.model->joints.size() != n || d.model->weights.size() != n) {
        Log::error("skinned mesh \"{}\" is not drawn: its joints and weights do not match its vertices",
                   d.batch.mesh->name());
        return nullptr;
    }
    if (!k.vao) {
        glGenVertexArrays(1, &k.vao);
        glGenBuffers(1, &k.vbo);
    }
    // Per vertex: four joint slots (16-bit) and four weights.
    struct SkinVertex {
        std::uint16_t joints[4];
        float weights[4];
    };
    // Four 16-bit joints take 8 bytes and four floats 16, without padding between them; the stride
    // and offsets given to GL count on it.
    static_assert(sizeof(SkinVertex) == 24);
    std::vector<SkinVertex> data(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::copy(d.model->joints[i].begin(), d.model->joints[i].end(), data[i].joints);
        for (int c = 0; c < 4; ++c) data[i].weights[c] = d.model->weights[i][c];
    }
    glBindVertexArray(k.vao);
    // Each attribute pointer remembers the buffer bound when it is set. Attributes 0 to 3
    // therefore take the mesh's buffer here, and 8 and 9 take the skin's buffer bound further
    // down.
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    floatAttributes({3, 3, 4, 2});
    for (GLuint a = 4; a < 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ebo);
    glBindBuffer(GL_ARRAY_BUFFER, k.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(SkinVertex)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(8);
    glVertexAttribIPointer(8, 4, GL_UNSIGNED_SHORT, sizeof(SkinVertex),
                           reinterpret_cast<void*>(offsetof(SkinVertex, joints)));
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex),
                          reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
    glBindVertexArray(0);
    k.indexCount = g->indexCount;
    return &k;
}

void GlRenderer::Impl::uploadJoints(const RenderFrame& frame) {
    // Nothing skinned is in the frame, so the old buffer content can stay as no draw will bind it.
    if (frame.joints.empty()) return;
    const std::size_t blockBytes = kJointsPerSkin * sizeof(Mat4);
    // The frame's joints lie in runs of kJointsPerSkin matrices, one run per skinned draw.
    const std::size_t blocks = frame.joints.size() / kJointsPerSkin;
    glBindBuffer(GL_UNIFORM_BUFFER, jointBuffer);
    // When a block already fits the alignment, the frame's array has the very layout the buffer
    // needs and goes up without a copy.
    if (static_cast<std::size_t>(jointStride) == blockBytes) {
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(frame.joints.size() * sizeof(Mat4)),
                     frame.joints.data(), GL_STREAM_DRAW);
    } else {
        // Otherwise each block is moved to its aligned place and the gaps are zero. With blocks of
        // 320 bytes and a stride of 512, block 2 goes from byte 640 to byte 1024.
        jointBytes.assign(blocks * static_cast<std::size_t>(jointStride), 0);
        for (std::size_t b = 0; b < blocks; ++b)
            std::memcpy(&jointBytes[b * static_cast<std::size_t>(jointStride)],
                        &frame.joints[b * kJointsPerSkin], blockBytes);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(jointBytes.size()), jointBytes.data(),
                     GL_STREAM_DRAW);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void GlRenderer::Impl::bindJoints(const SkinnedDraw& d) {
    // Binding point 0 is the one link gives to the "Joints" block. firstJoint counts matrices, so
    // dividing by kJointsPerSkin gives the block's number, and jointStride its byte offset.
    // uploadJoints must have run for this frame.
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, jointBuffer,
                      static_cast<GLintptr>(d.firstJoint / kJointsPerSkin) * jointStride,
                      kJointsPerSkin * static_cast<GLsizeiptr>(sizeof(Mat4)));
}

// Loads a file on first use and then answers from the cache. It binds the new texture to the
// active unit while loading, so callers bind the returned name themselves in either case.
GLuint GlRenderer::Impl::texture(const std::string& file) {
    auto it = textures.find(file);
    if (it != textures.end()) return it->second;
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    if (!readPng((root / file).string(), w, h, pixels, error)) {
        Log::error("texture \"{}\" cannot be read ({}); drawing a placeholder", file, error);
        // A magenta and black check, plainly not meant to be there.
        w = h = 8;
        pixels.resize(8 * 8 * 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                std::uint8_t* p = &pixels[(y * 8 + x) * 4];
                // Squares of two texels: x = 3, y = 0 gives 1 + 0, odd and black, while x = 2, y =
                // 2 gives 1 + 1, even and magenta.
                const bool on = ((x / 2) + (y / 2)) % 2 == 0;
                p[0] = on ? 255 : 0, p[1] = 0, p[2] = on ? 255 : 0, p[3] = 255;
            }
    }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Images up to 8 texels wide keep hard edges when enlarged, which includes the placeholder's
    // check.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, w <= 8 ? GL_NEAREST : GL_LINEAR);
    // The placeholder is stored under the file's name as well, so a missing file is tried and
    // logged once and not on each draw.
    textures[file] = t;
    return t;
}

GLuint GlRenderer::Impl::image(const UiImage& img) {
    GpuImage& g = images[&img];
    // Set before any early return, so an image still being drawn is not swept at the end of draw
    // even when its texture needs no update.
    g.lastUsed = frameNumber;
    if (g.texture && g.version == img.version && g.width == img.width && g.height == img.height)
        return g.texture;
    const bool alpha = img.format == UiImage::Format::Alpha8;
    // Alpha8 has one byte per pixel and the other format four: 16 by 16 needs 256 or 1024 bytes.
    // Negative sizes are raised to 0 first, as they would wrap to huge values in size_t.
    const std::size_t need =
        static_cast<std::size_t>(std::max(img.width, 0)) * std::max(img.height, 0) * (alpha ? 1 : 4);
    if (img.width <= 0 || img.height <= 0 || img.pixels.size() < need) {
        if (g.version != img.version || !g.texture)
            Log::error("UI image \"{}\" has no pixels; drawing it plain", img.name);
        g.version = img.version;
        // The shared white texture also tells drawUi that there is no picture to sample, so this
        // function must not return it for a usable image.
        return whiteTexture;
    }
    if (!g.texture) glGenTextures(1, &g.texture);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    // Rows are packed without gaps. With GL's default alignment of 4, an Alpha8 image 5 pixels
    // wide would be read as rows of 8 bytes, and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A single-channel image arrives in the shader's red component, which is why drawUi gives it a
    // mode of its own.
    glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, img.width, img.height, 0,
                 alpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = img.version;
    g.width = img.width;
    g.height = img.height;
    return g.texture;
}

void GlRenderer::draw(const RenderFrame& frame) {
    Impl& m = *impl_;
    // init needs a current context, and here there must be one; this also rebuilds everything on
    // the first frame after contextLost.
    if (!m.ready) m.init();
    ++m.frameNumber;
    m.drawCalls = 0;
    m.width = frame.width;
    m.height = frame.height;
    // Bounded, because a context that reports an error on every call would otherwise keep the loop
    // going forever.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }  // stale errors would fail the read-back
    // glClear obeys both the scissor rectangle and the depth mask. With the one off and the other
    // on, the whole window is cleared, and parts no camera covers stay black.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frame.width, frame.height);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glBindBuffer(GL_ARRAY_BUFFER, m.instanceVbo);
    // All instance matrices of the frame go up once. Shadow casters and view batches then pick
    // their ranges with bindInstances, so this has to come before either is drawn.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.instances.size() * sizeof(Mat4)),
                 frame.instances.empty() ? nullptr : frame.instances.data(), GL_STREAM_DRAW);
    m.uploadJoints(frame);
    // Comes before the views, since their lit programs sample the finished map.
    if (frame.shadow.enabled) m.drawShadowMap(frame);
    for (const CameraView& view : frame.views) m.drawView(frame, view);
    if (frame.ui) m.drawUi(*frame.ui, frame.width, frame.height);

    // Forget meshes that are gone and UI images no longer drawn.
    for (auto it = m.meshes.begin(); it != m.meshes.end();) {
        // Entries that never got buffers hold the name 0, which the glDelete calls ignore.
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = m.meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m.skins.begin(); it != m.skins.end();) {
        // A skin's vertex array reads the buffers of its mesh entry, so it goes when that entry
        // goes. This is why the sweep over the meshes has to come first.
        if (it->second.source.expired() || !m.meshes.count(it->first)) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            it = m.skins.erase(it);
        } else {
            ++it;
        }
    }
    // With the mesh gone its address may be used again; a report left here could silence the error
    // for a different mesh.
    std::erase_if(m.badMeshes, [&m](const auto& bad) { return !m.meshes.count(bad.first); });
    for (auto it = m.images.begin(); it != m.images.end();) {
        // An image last drawn in frame 10 is freed at the end of frame 131, as 131 - 10 = 121 is
        // the first difference above 120. If it is drawn again later, image uploads it anew.
        if (m.frameNumber - it->second.lastUsed > kUnusedFrames) {
            glDeleteTextures(1, &it->second.texture);
            it = m.images.erase(it);
        } else {
            ++it;
        }
    }
    glBindVertexArray(0);
}

// Draws one camera's picture into its rectangle of the window. It sets the state it needs at the
// start and turns depth test, scissor and blending off at the end, so views can follow each other
// and the UI can follow them.
void GlRenderer::Impl::drawView(const RenderFrame& frame, const CameraView& view) {
    const RenderSettings& s = *frame.settings;
    glViewport(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
    // The viewport does not limit glClear, the scissor does. Without it a small camera's clear
    // would wipe the pictures of cameras drawn earlier.
    glScissor(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(view.background.r, view.background.g, view.background.b, 1);
    glDepthMask(GL_TRUE);
    // The sky paints the colour itself, so only the depth has to be cleared in that case.
    glClear(GL_DEPTH_BUFFER_BIT | (view.clearToSky ? 0 : GL_COLOR_BUFFER_BIT));
    if (view.clearToSky) drawSky(s, view);

    // Must come after drawSky, which switches the depth test off.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);  // planes and run-time meshes are seen from both sides
    // setSceneUniforms makes its program current, so the skinned program is set up first and `lit`
    // is the one left in use for the loop below.
    if (!view.skinned.empty()) setSceneUniforms(litSkinned, frame, view);
    // Uniforms belong to a program, so each of the two programs needs its own record of the lights
    // it holds.
    std::vector<std::uint16_t> skinnedLights{0xffff};
    setSceneUniforms(lit, frame, view);
    std::vector<std::uint16_t> currentLights{0xffff};  // matches no batch: the first one sets them
    glActiveTexture(GL_TEXTURE0);
    bool blending = false, skinnedDrawn = false;
    for (const DrawBatch& b : view.batches) {
        // Opaque skinned meshes must be in the picture before anything blends over it, so they are
        // drawn when the first transparent batch comes up. This counts on view.batches listing the
        // opaque batches before the transparent ones.
        if (b.transparent && !skinnedDrawn) {
            drawSkinned(frame, view, false, skinnedLights);
            skinnedDrawn = true;
        }
        // Called before the vertex array is bound, because an upload leaves none bound.
        const GpuMesh* g = upload(b.mesh);
        if (!g) continue;
        // `blending` is still false after the opaque skinned draws, and so is GL's state, so the
        // first transparent batch switches it on here.
        if (b.transparent != blending) {
            blending = b.transparent;
            setBlending(blending);
        }
        setMaterial(lit, s, *b.material);
        setLights(lit, frame, b, currentLights);
        glBindVertexArray(g->vao);
        bindInstances(b);
        glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instanceCount));
        ++drawCalls;
    }
    // The view had no transparent batch, so the loop never reached the point where these are
    // drawn.
    if (!skinnedDrawn) drawSkinned(frame, view, false, skinnedLights);
    drawSkinned(frame, view, true, skinnedLights);
    // The last draws may have left blending on and depth writes off, and drawParticles returns at
    // once when there are none to draw.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Particles come last but with the depth test still on, so nearer opaque surfaces hide them.
    drawParticles(frame, view);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
}

// Sets what stays the same for a whole view. Uniform values stay with a program, so it runs once
// per view for each lit program in use, and setMaterial and setLights change just the rest between
// draws.
void GlRenderer::Impl::setSceneUniforms(Program& p, const RenderFrame& frame, const CameraView& view) {
    const RenderSettings& s = *frame.settings;
    glUseProgram(p.id);
    // View first, then projection, as glm's matrices apply from right to left. glm stores columns
    // one after another as GL does, hence GL_FALSE for the transpose.
    const Mat4 viewProj = view.projection * view.view;
    glUniformMatrix4fv(p.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    const Vec3 sunDir = s.sun.direction();
    const RenderSettings::Light sceneLight = s.light();
    glUniform3f(p.at("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    setColor3(p.at("uSunColor"), sceneLight.sun);
    setColor3(p.at("uAmbient"), s.ambient);
    glUniform1i(p.at("uFog"), s.fog.enabled ? 1 : 0);
    setColor3(p.at("uFogColor"), sceneLight.fog);
    setColor3(p.at("uSkyReflect"), s.sky.horizon);
    glUniform2f(p.at("uFogRange"), s.fog.start, s.fog.end);
    glUniform3f(p.at("uEye"), view.position.x, view.position.y, view.position.z);
    glUniform1i(p.at("uTexture"), 0);
    setShadowUniforms(p, frame);
}

// Program `p` must be current and texture unit 0 active, since glUniform calls and glBindTexture
// act on whatever is selected. It sets every material value each time, so nothing is left over
// from the batch before.
void GlRenderer::Impl::setMaterial(Program& p, const RenderSettings& s, const Material& mat) {
    glUniform4f(p.at("uColor"), mat.color.r, mat.color.g, mat.color.b, mat.color.a);
    // Only materials marked nightEmissive follow the scene's nightLights; others glow at full
    // strength at any hour.
    setColor3(p.at("uEmissive"), mat.emissive, mat.nightEmissive ? s.nightLights : 1.0f);
    glUniform1i(p.at("uVertexAlpha"), mat.vertexAlpha ? 1 : 0);
    glUniform1i(p.at("uVertexColor"), mat.vertexColor ? 1 : 0);
    glUniform1f(p.at("uWet"), mat.wettable ? s.wetness : 0.0f);
    glUniform1i(p.at("uHasTexture"), mat.texture.empty() ? 0 : 1);
    // The white texture is bound when there is none, so the sampler does not keep the previous
    // batch's picture. texture may load a file and bind it here first, which does no harm as the
    // same name is bound again.
    glBindTexture(GL_TEXTURE_2D, mat.texture.empty() ? whiteTexture : texture(mat.texture));
}

// The skinned renderers of a view, opaque or transparent ones; the lit program is current before
// and after.
void GlRenderer::Impl::drawSkinned(const RenderFrame& frame, const CameraView& view, bool transparent,
                                   std::vector<std::uint16_t>& currentLights) {
    bool any = false;
    for (const SkinnedDraw& d : view.skinned) {
        if (d.batch.transparent != transparent) continue;
        const GpuSkin* k = uploadSkin(d);
        if (!k) continue;
        // The program and the blending change with the first mesh that can be drawn, so a call
        // with nothing to draw leaves the state alone.
        if (!any) {
            any = true;
            glUseProgram(litSkinned.id);
            setBlending(transparent);
        }
        setMaterial(litSkinned, *frame.settings, *d.batch.material);
        setLights(litSkinned, frame, d.batch, currentLights);
        glBindVertexArray(k->vao);
        bindInstances(d.batch);
        bindJoints(d);
        // Just one instance: each skinned draw has a joint block of its own, bound right before
        // it.
        glDrawElementsInstanced(GL_TRIANGLES, k->indexCount, GL_UNSIGNED_INT, nullptr, 1);
        ++drawCalls;
    }
    // The caller's loop goes on with setMaterial(lit, ...), whose glUniform calls need `lit` to be
    // current again.
    if (any) glUseProgram(lit.id);
}

void GlRenderer::Impl::bindInstances(const DrawBatch& b) {
    // Points attributes 4 to 7 of the bound vertex array at the batch's first matrix, so the array
    // to be drawn must be bound already. A matrix is 64 bytes and a column 16: instance 3, column
    // 2 starts at byte 3 * 64 + 2 * 16 = 224.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(4 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<void*>(b.firstInstance * sizeof(Mat4) + col * sizeof(Vec4)));
}

// Draws the casters as seen from the light, depth only, between shadowMap.begin and end. It uses
// the same mesh and skin caches as the views, so a mesh uploaded here is ready when the views need
// it.
void GlRenderer::Impl::drawShadowMap(const RenderFrame& frame) {
    const ShadowPass& pass = frame.shadow;
    shadowMap.begin(pass.resolution);
    glDisable(GL_CULL_FACE);  // one-sided planes cast too
    glUseProgram(depth.id);
    glUniformMatrix4fv(depth.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    for (const DrawBatch& b : pass.casters) {
        const GpuMesh* g = upload(b.mesh);
        if (!g) continue;
        glBindVertexArray(g->vao);
        bindInstances(b);
        glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instanceCount));
        ++drawCalls;
    }
    // Skinned casters need the other depth program, which has its own uniforms, so the matrix is
    // set a second time.
    if (!pass.skinnedCasters.empty()) {
        glUseProgram(depthSkinned.id);
        glUniformMatrix4fv(depthSkinned.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
        for (const SkinnedDraw& d : pass.skinnedCasters) {
            const GpuSkin* k = uploadSkin(d);
            if (!k) continue;
            glBindVertexArray(k->vao);
            bindInstances(d.batch);
            bindJoints(d);
            glDrawElementsInstanced(GL_TRIANGLES, k->indexCount, GL_UNSIGNED_INT, nullptr, 1);
            ++drawCalls;
        }
    }
    glBindVertexArray(0);
    shadowMap.end();
}

void GlRenderer::Impl::setShadowUniforms(Program& p, const RenderFrame& frame) {
    const ShadowPass& pass = frame.shadow;
    glUniform1i(p.at("uShadows"), pass.enabled ? 1 : 0);
    // Set even when shadows are off, as a sampler starts out on unit 0, where the material's
    // texture is bound.
    glUniform1i(p.at("uShadowMap"), kShadowUnit);
    // The remaining values are left as they were, and the map's texture is not asked for in a
    // frame that drew no map.
    if (!pass.enabled) return;
    // Clip space -1..1 of the map, which the shader maps to 0..1 itself.
    glUniformMatrix4fv(p.at("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    glUniform1f(p.at("uShadowTexel"), pass.texelSize);
    glUniform1f(p.at("uShadowDistance"), pass.distance);
    glUniform1f(p.at("uShadowStrength"), pass.strength);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMap.texture());
    // setMaterial binds to whichever unit is active, so unit 0 must be active again or the
    // material would replace the shadow map.
    glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::Impl::setLights(Program& p, const RenderFrame& frame, const DrawBatch& b,
                                 std::vector<std::uint16_t>& current) {
    // Light lists longer than the shader's arrays are cut to their first 16 entries, which also
    // keeps the local arrays below from overflowing.
    const std::size_t count = std::min<std::size_t>(b.lightCount, kMaxDrawLights);
    const auto first = frame.batchLights.begin() + b.firstLight;
    // Compares light indices and not the lights' values. That is enough because frame.lights stays
    // the same during a draw and drawView starts a new record for each view. The sizes are
    // compared first, so std::equal reads no more than `count` indices of the batch.
    if (current.size() == count && std::equal(current.begin(), current.end(), first)) return;
    current.assign(first, first + static_cast<std::ptrdiff_t>(count));
    float pos[kMaxDrawLights * 4], color[kMaxDrawLights * 4], dir[kMaxDrawLights * 3];
    for (std::size_t i = 0; i < count; ++i) {
        const LightData& l = frame.lights[current[i]];
        // The fourth component carries a second value: the range beside the position and, below,
        // the cosine of the half angle beside the colour. The colour already has the intensity
        // multiplied in.
        const float p[4] = {l.position.x, l.position.y, l.position.z, l.range};
        const float c[4] = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity,
                            l.cosHalfAngle};
        const float d[3] = {l.direction.x, l.direction.y, l.direction.z};
        std::copy(p, p + 4, pos + i * 4);
        std::copy(c, c + 4, color + i * 4);
        std::copy(d, d + 3, dir + i * 3);
    }
    const auto n = static_cast<GLsizei>(count);
    glUniform1i(p.at("uLightCount"), n);
    // A count of 0 is all the shader gets; the arrays keep their old values, and `current` is now
    // empty, so the next batch with lights sets them.
    if (n == 0) return;
    glUniform4fv(p.at("uLightPos"), n, pos);
    glUniform4fv(p.at("uLightColor"), n, color);
    glUniform3fv(p.at("uLightDir"), n, dir);
}

// Paints the view's background, so it runs before any mesh, with depth test and depth writes off.
// It leaves the depth test off and its own program current; drawView sets both afterwards.
void GlRenderer::Impl::drawSky(const RenderSettings& s, const CameraView& view) {
    const SkyMaterial& k = s.sky;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(sky.id);
    // The inverse leads from clip space back to the world, the reverse of the matrix the mesh
    // programs get.
    const Mat4 inv = glm::inverse(view.projection * view.view);
    glUniformMatrix4fv(sky.at("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3f(sky.at("uEye"), view.position.x, view.position.y, view.position.z);
    setColor3(sky.at("uZenith"), k.zenith);
    setColor3(sky.at("uHorizon"), k.horizon);
    setColor3(sky.at("uGround"), k.ground);
    const Vec3 sun = s.sun.direction();
    glUniform3f(sky.at("uSunDir"), sun.x, sun.y, sun.z);
    setColor3(sky.at("uSunColor"), k.sunColor);
    glUniform1f(sky.at("uSunSize"), k.sunSize);
    glUniform1f(sky.at("uStars"), k.stars);
    glBindVertexArray(emptyVao);
    // No attribute is enabled in emptyVao, so the shader has just the vertex number 0 to 2 to
    // place the triangle by.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    glDepthMask(GL_TRUE);
}

// Copies the view's part of the depth buffer into a texture on unit 1, where the particle program
// reads it. It must run after the opaque meshes and before the particles.
void GlRenderer::Impl::copySceneDepth(const CameraView& view, int width, int height) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    if (depthWidth != width || depthHeight != height) {
        // The texture has the size of the window and not of the view, so cameras with different
        // rectangles share it without a new allocation for each.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // With comparison off the shader reads the stored depth itself and not the result of a
        // depth test.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        depthWidth = width;
        depthHeight = height;
    }
    const int* v = view.viewport;
    // Source and target offset are the same, so a window pixel and its depth texel have the same
    // coordinates. Texels outside this view's rectangle may be left from another view.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, v[0], v[1], v[0], v[1], v[2], v[3]);
    glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::Impl::drawParticles(const RenderFrame& frame, const CameraView& view) {
    if (frame.particles.empty()) return;
    // Blended puffs are drawn far to near, so a near one is never covered by one behind it.
    std::vector<std::pair<float, const ParticleSprite*>> order;
    order.reserve(frame.particles.size());
    for (const ParticleSprite& p : frame.particles) {
        const Vec3 d = p.position - view.position;
        // The squared distance orders the sprites just as well; the root is taken later, and only
        // for streaks. The pointer refers into frame.particles, which does not change meanwhile.
        order.emplace_back(glm::dot(d, d), &p);
    }
    // A stable sort keeps sprites at equal distance in the frame's order, so ties do not change
    // places from one frame to the next.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Camera-facing quads: the view matrix's first two rows are the camera's right and up in world space.
    const Vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
    const Vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
    // Metres one pixel spans per metre of distance.
    const float pixelPerMetre =
        2.0f / (std::max(view.projection[1][1], 1e-6f) * std::max(view.viewport[3], 1));
    std::vector<float> data;
    data.reserve(frame.particles.size() * 6 * kFloatsPerParticleVertex);
    // Two triangles per sprite. The same numbers serve as uv and, less 0.5, as offsets from the
    // sprite's centre.
    const Vec2 corners[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& [distance, p] : order) {
        const float length = glm::length(p->streak);
        // No streak means a round puff: a square of side `size` in the camera's plane. This also
        // keeps the division by `length` below from dividing by 0.
        if (length <= 0) {
            for (const Vec2& c : corners) {
                const Vec3 pos = p->position + (right * (c.x - 0.5f) + up * (c.y - 0.5f)) * p->size;
                data.insert(data.end(), {pos.x, pos.y, pos.z, c.x, c.y, p->color.r, p->color.g, p->color.b,
                                         p->color.a, p->size, 0.0f});
            }
            continue;
        }
        // A streak: a quad along its motion, turned about that line to face the camera, at least a
        // pixel or so wide; one widened to that is fainter by as much.
        const Vec3 along = p->streak / length;
        const Vec3 toCamera = view.position - p->position;
        Vec3 across = glm::cross(along, toCamera);
        const float acrossLength = glm::length(across);
        // A sprite moving straight at the camera has no sideways direction, as the cross product
        // is close to zero; the camera's right is taken instead.
        across = acrossLength > 1e-6f ? across / acrossLength : right;
        // `distance` is squared, hence the root. With a 90 degree field of view and a view 1000
        // pixels high, a pixel spans 0.002 m per metre, so at 10 m the least width is 1.5 * 0.002
        // * 10 = 0.03 m. A streak 0.01 m wide is drawn 0.03 m wide with a third of its alpha.
        const float minWidth = kMinStreakPixels * pixelPerMetre * std::sqrt(std::max(distance, 0.0f));
        const float width = std::max(p->size, minWidth);
        const float alpha = p->color.a * p->size / width;
        for (const Vec2& c : corners) {
            // p->streak is not normalised here, so the quad is as long as the streak and centred
            // on the position.
            const Vec3 pos = p->position + across * ((c.x - 0.5f) * width) + p->streak * (c.y - 0.5f);
            data.insert(data.end(), {pos.x, pos.y, pos.z, c.x, c.y, p->color.r, p->color.g, p->color.b, alpha,
                                     width, 1.0f});
        }
    }
    copySceneDepth(view, frame.width, frame.height);
    glUseProgram(particles.id);
    const Mat4 viewProj = view.projection * view.view;
    glUniformMatrix4fv(particles.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(particles.at("uDepth"), 1);
    // These two entries undo the projection of depth. For a perspective matrix the distance is
    // [3][2] / (ndc z + [2][2]): near 1 and far 3 give -2 and -3, so ndc -1 becomes 1 and ndc 1
    // becomes 3.
    glUniform2f(particles.at("uDepthToDistance"), view.projection[2][2], view.projection[3][2]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Sprites are sorted and blended, so they test against the scene's depth without writing their
    // own; otherwise overlapping quads would cut into each other.
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(data.size() / kFloatsPerParticleVertex));
    ++drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws the UI over the finished views, in window pixels. The whole list goes up once and each
// batch draws a range of its indices. Without a depth test later batches cover earlier ones, so
// the order of list.batches decides what is on top.
void GlRenderer::Impl::drawUi(const UiDrawList& list, int width, int height) {
    if (list.batches.empty() || list.vertices.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha is blended apart from colour so the window's alpha stays right for a read-back: 0.5
    // over 1 gives 0.5 + 1 * 0.5 = 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui.id);
    glUniform2f(ui.at("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(ui.at("uImage"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    // Recorded in the bound vertex array, so uiVao has to be bound before this.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)), list.indices.data(),
                 GL_STREAM_DRAW);
    for (const UiBatch& b : list.batches) {
        // Skips a batch that reaches past the index list: first index 90 with 12 indices ends at
        // 102 and is left out if there are just 100.
        if (b.indexCount == 0 || b.firstIndex + b.indexCount > list.indices.size()) continue;
        int mode = 0;
        GLuint tex = whiteTexture;
        if (b.image) {
            tex = image(*b.image);
            // Mode 0 is plain colour, 1 a single-channel image and 2 a full-colour one. An image
            // without usable pixels comes back as the white texture and is drawn plain.
            mode = tex == whiteTexture ? 0 : b.image->format == UiImage::Format::Alpha8 ? 1 : 2;
        }
        glUniform1i(ui.at("uMode"), mode);
        // Needed for cached images too, as image binds a texture only when it uploads one.
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.firstIndex * sizeof(std::uint32_t)));
        ++drawCalls;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Gives the last drawn picture as RGBA rows from the top down. It must be called before the
// buffers are swapped, since the back buffer's content is undefined afterwards. On failure `rgba`
// is left as it was, but width and height may already be set.
bool GlRenderer::readPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    const Impl& m = *impl_;
    if (!m.ready || m.width <= 0 || m.height <= 0) return false;
    width = m.width;
    height = m.height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // This reports any error since the last check and not just the read's own, which is why draw
    // clears old ones at its start.
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(bottomUp.size());
    // GL delivers the bottom row first, so the rows are copied in reverse: with a height of 4,
    // output row 0 comes from row 3.
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[static_cast<std::size_t>(height - 1 - y) * row], row,
                    &rgba[static_cast<std::size_t>(y) * row]);
    return true;
}
