#pragma once

class ComponentRegistry;

// Registers the road network's and the traffic's component types.
void registerTrafficTypes(ComponentRegistry& registry);
