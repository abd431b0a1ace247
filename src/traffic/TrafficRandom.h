#pragma once

#include <random>

// The one random source of traffic (spawn draws, exits, offsets, waits). It starts from a fixed seed
// so a headless run plays the same traffic every time; tests and options may seed it again.
std::mt19937& trafficRandom();
void seedTrafficRandom(unsigned seed);

// Uniform draws from trafficRandom(): a float in [lo, hi] and an int in lo..hi.
float trafficRange(float lo, float hi);
int trafficRange(int lo, int hi);

// The pedestrians' own source (where they are placed and head for, their footsteps), so that people
// in the city do not change which cars come where. seedTrafficRandom seeds it too.
std::mt19937& pedestrianRandom();
float pedestrianRange(float lo, float hi);
int pedestrianRange(int lo, int hi);
