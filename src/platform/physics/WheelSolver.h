#pragma once

struct BodyState;

// Runs the wheels of one body for a step: finds each wheel's contact, then solves suspension, brake,
// rolling and side grip together as impulses on the body and the wheels' spin, against the velocity
// the body will have at the end of the step (gravity and queued forces included), so a vehicle at
// rest holds still without creeping.
class WheelSolver {
public:
    static void solve(BodyState& body, float seconds);
};
