#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

#include <vector>

class Mesh;

// The scene's tyre marks: one mesh of quads (world positions, so the object stays at the origin)
// over a ring buffer of sections. Wheels add sections while they slide; a section joins the previous
// one of its trail, and the oldest are overwritten once the buffer is full.
class Skidmarks : public Behaviour {
public:
    struct markSection {
        Vec3 pos{0};
        Vec3 normal{0};
        Vec4 tangent{0};
        Vec3 posl{0}, posr{0};  // left and right corner
        float intensity = 0;    // 0..1, the mark's opacity
        int lastIndex = 0;      // running index of the trail's previous section; -1 starts a trail
    };

    int maxMarks = 1024;  // sections in the ring buffer
    float markWidth = 0.275f;
    float groundOffset = 0.02f;  // lift above the ground along its normal
    int numMarks = 0;            // sections added so far (never wrapped)
    std::vector<markSection> skidmarks;
    bool updated = false;   // sections were added since the mesh was last built
    bool skidmake = false;  // the wheels have been given their mark layers

    void describe(Fields& f) override;
    void awake() override;
    void start() override;
    void lateUpdate() override;

    // Adds a section at `pos` joined to the section `lastIndex` (-1: a new trail); returns its running
    // index, or -1 (adding nothing) when the intensity is negative.
    int AddSkidMark(Vec3 pos, Vec3 normal, float intensity, int lastIndex);

    // The mesh the marks are built into (null before wake-up).
    Mesh* mesh() const;

private:
    void giveWheelsMarks();
    void rebuildMesh();
};
