#pragma once

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

#include <set>
#include <string>

// A live component's fields written back to data: a reference as its object's name, an empty one
// as null (also inside lists).
class NamedFields : public FieldContext {
public:
    explicit NamedFields(Runtime& runtime) : runtime_(runtime) {}
    void deferReference(const Json&, Assign) override {}
    Json writeReference(const GameObject* object, const Component*) override {
        return object ? Json(object->name()) : Json();
    }
    Runtime& runtime() override { return runtime_; }
    const ComponentRegistry& registry() override { return runtime_.registry(); }

    static Json of(Component& component, Runtime& runtime) {
        NamedFields context(runtime);
        Json out = Json::object();
        Fields f(Fields::Mode::Write, context, out, &component);
        component.describe(f);
        return out;
    }
    // The fields (list entries as "field[i]") that hold no reference.
    static std::set<std::string> empty(Component& component, Runtime& runtime) {
        const Json out = of(component, runtime);
        std::set<std::string> names;
        for (auto it = out.begin(); it != out.end(); ++it) {
            if (it->is_null()) names.insert(it.key());
            if (it->is_array())
                for (std::size_t i = 0; i < it->size(); ++i)
                    if ((*it)[i].is_null()) names.insert(it.key() + "[" + std::to_string(i) + "]");
        }
        return names;
    }

private:
    Runtime& runtime_;
};
