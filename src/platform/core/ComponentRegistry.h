#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

class Component;
class GameObject;

// Component types by the name scene data uses for them. Each type is registered once, by the module
// that defines it (see registerPlatformTypes and the game's registerGameTypes).
class ComponentRegistry {
public:
    template <class T>
    void add(const std::string& name) {
        Entry e;
        e.name = name;
        e.make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        e.matches = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        addEntry(std::type_index(typeid(T)), std::move(e));
    }

    bool has(const std::string& name) const { return byName_.count(name) != 0; }
    std::unique_ptr<Component> make(const std::string& name) const;
    // The registered name of the component's own type; empty when unregistered.
    std::string nameOf(const Component& component) const;
    std::string nameOf(const std::type_info& type) const;
    // The first component on the object that is of the named type (or derives from it).
    Component* findOn(const GameObject& object, const std::string& name) const;
    std::vector<std::string> names() const;

private:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Component>()> make;
        std::function<bool(const Component&)> matches;
    };
    void addEntry(std::type_index type, Entry entry);

    std::map<std::string, Entry> byName_;
    std::map<std::type_index, std::string> byType_;
};
