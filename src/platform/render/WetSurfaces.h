#pragma once

#include <string>
#include <vector>

class Scene;

// Marks the renderers whose mesh has one of these names (as the model files name them, "Road") as
// `wettable`, for content whose files carry no such mark. Returns how many it changed.
int markWettable(Scene& scene, const std::vector<std::string>& meshNames);
