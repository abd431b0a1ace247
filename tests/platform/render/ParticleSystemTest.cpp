/*
 * Steps a particle emitter through simulated time and checks how many particles live, where they
 * are and how they move. Most tests go through Fixture, which loads one emitter with simple round
 * numbers and takes extra JSON fields per test. The last test loads the game's Rain template under
 * a moving camera instead, once with wrapping and once without.
 */
#include "platform/render/ParticleSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

struct Fixture {
    SceneTestContext ctx{SceneTestContext::Setup{.frameTime = 0.05f}};
    // Points at a component of the scene loaded in ctx, so it holds only as long as that scene
    // does.
    ParticleSystem* ps = nullptr;
    // The extra text is pasted in after the last field, so it must start with a comma. It may
    // repeat a field such as startSpeed, and the tests count on the later value winning.
    explicit Fixture(const std::string& extra = "") {
        ctx.loadJson(R"({"objects": [{"id": "e", "name": "Emitter", "components": [
            {"type": "ParticleSystem", "emissionRate": 10, "startLifetime": 2, "startSpeed": 1, "gravity": [0, 0, 0])" +
                     extra + "}]}]}");
        ps = ctx.object("Emitter")->getComponent<ParticleSystem>();
    }
};

}  // namespace

TEST(RenderParticles, EmitsAtItsRateAndStopsOnRequest) {
    Fixture f;
    f.ctx.stepSeconds(1.0f);
    EXPECT_EQ(f.ps->particleCount(), 10);
    f.ps->stop();
    f.ctx.stepSeconds(1.0f);
    EXPECT_EQ(f.ps->particleCount(), 10);  // none new, none old enough to die yet
    // This brings the clock to 3.05 s. The youngest particles were born by 1.0 s and live 2 s, so
    // the last is gone by 3.0 s.
    f.ctx.stepSeconds(1.05f);
    EXPECT_EQ(f.ps->particleCount(), 0);
    f.ps->play();
    f.ctx.stepSeconds(0.5f);
    EXPECT_EQ(f.ps->particleCount(), 5);
}

TEST(RenderParticles, CapAndFrozenClock) {
    Fixture f(R"(, "maxParticles": 3)");
    f.ctx.stepSeconds(1.0f);
    // Without the cap, 10 per second would have given 10.
    EXPECT_EQ(f.ps->particleCount(), 3);
    const Vec3 before = f.ps->worldPosition(f.ps->particles()[0]);
    // Frames still run at time scale 0 but no game time passes; otherwise a speed of 1 would carry
    // the particle 1 m.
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
        // No step follows the move, so worldPosition() itself has to apply the emitter's current
        // place for local particles. With zero speed, x is 5 for Local and still 0 for World.
        f.ps->transform().setPosition({5, 0, 0});
        const Vec3 p = f.ps->worldPosition(f.ps->particles()[0]);
        EXPECT_NEAR(p.x, std::string(space) == "World" ? 0 : 5, 1e-5);
    }
}

TEST(RenderParticles, ABoxEmitsAlongTheWorldAxesWhateverWayItsObjectIsTurned) {
    Fixture f(
        R"(, "emissionRate": 400, "startLifetime": 10, "startSpeed": 5, "spreadAngle": 0, "shape": "Box",
                 "boxSize": [4, 2, 6], "boxOffset": [0, 1, 0], "direction": [0, -2, 0])");
    f.ps->transform().setPosition({3, 4, 5});
    f.ps->transform().setRotation(math::fromEuler({90, 45, 0}));
    f.ctx.stepSeconds(0.5f);
    // 400 per second for 0.5 s is about 200, and with a lifetime of 10 s none have died.
    ASSERT_GT(f.ps->particleCount(), 150);
    // Starts inside out, so the first particle sets both corners.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const ParticleSystem::Particle& p : f.ps->particles()) {
        // The direction (0, -2, 0) is not of unit length, yet the speed is 5: only its direction
        // counts.
        EXPECT_NEAR(glm::length(p.velocity - Vec3(0, -5, 0)), 0, 1e-4f);
        // Where it was born: its fall undone.
        const Vec3 born = p.position - p.velocity * p.age;
        lo = glm::min(lo, born);
        hi = glm::max(hi, born);
    }
    constexpr float kFrame = 0.05f * 5;  // one frame of fall either way
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        // The centre is the position (3, 4, 5) plus the unrotated offset (0, 1, 0). On x the box
        // spans 1 to 5, so births from 0.75 to 5.25 pass.
        const float centre = Vec3(3, 5, 5)[axis], half = Vec3(4, 2, 6)[axis] / 2;
        EXPECT_GE(lo[axis], centre - half - kFrame);
        EXPECT_LE(hi[axis], centre + half + kFrame);
        EXPECT_GT(hi[axis] - lo[axis], half) << "spread over the box";
    }
}

TEST(RenderParticles, StreaksSpanTheirMotionOverTheLengthScale) {
    Fixture f(R"(, "startSpeed": 4, "spreadAngle": 0, "renderMode": "Stretched", "lengthScale": 0.25)");
    f.ctx.stepSeconds(0.2f);
    ASSERT_GT(f.ps->particleCount(), 0);
    const ParticleSystem::Particle& p = f.ps->particles()[0];
    // 4 m/s x 0.25 gives a streak 1 m long.
    EXPECT_NEAR(glm::length(f.ps->worldStreak(p) - p.velocity * 0.25f), 0, 1e-5f);
    f.ps->renderMode = ParticleSystem::RenderMode::Billboard;
    EXPECT_EQ(f.ps->worldStreak(p), Vec3(0, 0, 0));
}

TEST(RenderParticles, TheRainStaysAroundACameraThatRidesAndTurns) {
    // The game's rain under a camera going 30 m/s along x and 10 m/s along z, turning as it goes.
    for (const bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "wrapping" : "not wrapping");
        SceneTestContext ctx{SceneTestContext::Setup{.frameTime = 1.0f / 30.0f}};
        ctx.loadJson(R"({"objects": [{"id": "camera", "name": "Camera"},
            {"id": "rain", "template": "Rain", "parent": "#camera"}]})");
        GameObject* camera = ctx.object("Camera");
        ParticleSystem* rain = ctx.find<ParticleSystem>();
        ASSERT_NE(rain, nullptr);
        rain->wrap = wrap;
        ASSERT_TRUE(rain->shape == ParticleSystem::Shape::Box);
        const Vec3 velocity(30, 0, 10);
        for (int frame = 0; frame < 120; ++frame) {
            // Each frame moves 1 m along x and a third of a metre along z, 120 m and 40 m in all.
            camera->transform().setPosition(camera->transform().position() + velocity * ctx.frameTime());
            camera->transform().setRotation(math::fromEuler({10, frame * 3.0f, 0}));
            ctx.step();
        }
        // The offset is added without the camera's rotation, because a box emitter keeps to the
        // world axes.
        const Vec3 centre = camera->transform().position() + rain->boxOffset;
        const Vec3 half = rain->boxSize * 0.5f;
        const Vec3 slack = glm::abs(velocity) * ctx.frameTime() + Vec3(0.5f);  // a frame behind at most
        int outside = 0, ahead = 0;
        for (const ParticleSystem::Particle& p : rain->particles()) {
            const Vec3 d = rain->worldPosition(p) - centre;
            if (glm::any(glm::greaterThan(glm::abs(d), half + slack))) ++outside;
            // Counts the quarter of the box furthest along x. An even spread would put about a
            // quarter of the drops there, so asking for a sixth leaves room for chance.
            if (d.x > half.x / 2) ++ahead;
        }
        const int count = rain->particleCount();
        if (wrap) {
            EXPECT_EQ(outside, 0);
            EXPECT_GT(count, rain->maxParticles * 3 / 4) << "the box stays full";
            EXPECT_GT(ahead, count / 6) << "rain ahead of the rider too";
        } else {
            EXPECT_GT(outside, count / 3) << "the fault this guards against: rain left behind";
        }
    }
}
