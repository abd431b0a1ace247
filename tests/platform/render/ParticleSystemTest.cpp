#include "platform/render/ParticleSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

struct Fixture {
    SceneTestContext ctx{SceneTestContext::Setup{.frameTime = 0.05f}};
    ParticleSystem* ps = nullptr;
    explicit Fixture(const std::string& extra = "") {
        ctx.loadJson(R"({"objects": [{"id": "e", "name": "Emitter", "components": [
            {"type": "ParticleSystem", "emissionRate": 10, "startLifetime": 2, "startSpeed": 1, "gravity": [0, 0, 0])" +
                     extra + "}]}]}");
        ps = ctx.object("Emitter")->getComponent<ParticleSystem>();
    }
};

} // namespace

TEST(RenderParticles, EmitsAtItsRateAndStopsOnRequest) {
    Fixture f;
    f.ctx.stepSeconds(1.0f);
    EXPECT_EQ(f.ps->particleCount(), 10);
    f.ps->stop();
    f.ctx.stepSeconds(1.0f);
    EXPECT_EQ(f.ps->particleCount(), 10);  // none new, none old enough to die yet
    f.ctx.stepSeconds(1.05f);
    EXPECT_EQ(f.ps->particleCount(), 0);
    f.ps->play();
    f.ctx.stepSeconds(0.5f);
    EXPECT_EQ(f.ps->particleCount(), 5);
}

TEST(RenderParticles, CapAndFrozenClock) {
    Fixture f(R"(, "maxParticles": 3)");
    f.ctx.stepSeconds(1.0f);
    EXPECT_EQ(f.ps->particleCount(), 3);
    const Vec3 before = f.ps->worldPosition(f.ps->particles()[0]);
    f.ctx.runtime().clock().setTimeScale(0);
    f.ctx.stepSeconds(1.0f);
    EXPECT_EQ(f.ps->worldPosition(f.ps->particles()[0]), before);
}

TEST(RenderParticles, SimulationSpaceDecidesWhetherParticlesFollowTheEmitter) {
    for (const char* space : {"World", "Local"}) {
        SCOPED_TRACE(space);
        Fixture f(std::string(R"(, "startSpeed": 0, "simulationSpace": ")") + space + "\"");
        f.ctx.stepSeconds(0.2f);
        ASSERT_GT(f.ps->particleCount(), 0);
        f.ps->transform().setPosition({5, 0, 0});
        const Vec3 p = f.ps->worldPosition(f.ps->particles()[0]);
        EXPECT_NEAR(p.x, std::string(space) == "World" ? 0 : 5, 1e-5);
    }
}
