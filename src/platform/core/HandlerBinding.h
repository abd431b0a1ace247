#pragma once

#include "platform/core/Fields.h"

#include <string>
#include <variant>

// A button-style binding: an object, a component type on it, a handler of that component and an
// optional argument (a whole number, a number, true/false or a text), all set in scene data:
//   {"object": "#menu", "component": "MainMenu", "handler": "LevelSelect", "arg": 3}
//   {"object": "#camera", "component": "BikeCamera", "handler": "BikeAccelForward", "arg": 1.0}
class HandlerBinding {
public:
    using Argument = std::variant<std::monostate, int, float, bool, std::string>;

    // Calls the handler if its component still lives; returns whether it was called.
    bool invoke() const;
    bool isBound() const { return static_cast<bool>(target_); }

    const std::string& componentType() const { return componentType_; }
    const std::string& handlerName() const { return handler_; }
    const Argument& argument() const { return argument_; }

private:
    friend struct FieldCodec<HandlerBinding>;
    Ref<GameObject> object_;
    Ref<Component> target_;
    std::string componentType_;
    std::string handler_;
    Argument argument_;
    BoundHandler bound_;
};

template <>
struct FieldCodec<HandlerBinding> {
    static void read(const Json& j, HandlerBinding& v, FieldContext& c);
    static Json write(const HandlerBinding& v, FieldContext& c);
};
