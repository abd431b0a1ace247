/*
 * Maps scene-data names to component factories and component types back to names, through two maps
 * that addEntry fills together.
 */
#include "platform/core/ComponentRegistry.h"

#include "platform/core/GameObject.h"

void ComponentRegistry::addEntry(std::type_index type, Entry entry) {
    byType_[type] = entry.name;
    byName_[entry.name] = std::move(entry);
}

std::unique_ptr<Component> ComponentRegistry::make(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.make();
}

std::string ComponentRegistry::nameOf(const Component& component) const { return nameOf(typeid(component)); }

// Looks up the exact type: a class derived from a registered one, but not registered itself, gives
// an empty name.
std::string ComponentRegistry::nameOf(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? std::string() : it->second;
}

Component* ComponentRegistry::findOn(const GameObject& object, const std::string& name) const {
    auto it = byName_.find(name);
    if (it == byName_.end()) return nullptr;
    // The match is a dynamic_cast, so a derived component earlier in the list wins over a later
    // one of the exact type.
    for (auto& c : object.components())
        if (!c->isDestroyed() && it->second.matches(*c)) return c.get();
    return nullptr;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [name, entry] : byName_) out.push_back(name);
    return out;
}
