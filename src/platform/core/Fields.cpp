/*
 * Turns scene data into typed field values and back, and words the messages for data that does not
 * fit. A codec's read checks the kind of the JSON before it sets the field, and reports trouble
 * through FieldContext::fail, which throws with the place in front. References to scene objects go
 * to deferReference with a callback that sets the field from the object found. A handler binding
 * uses both ways: its texts and argument are read at once, its target and handler are set in the
 * callback, and invoke relies on the checks made there.
 */
#include "platform/core/Fields.h"

#include "platform/core/Assets.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/HandlerBinding.h"
#include "platform/core/Runtime.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <limits>

// Does not return. The readers count on that: they go on to use the value right after a failed
// check would have thrown.
void FieldContext::fail(const std::string& what) const { throw SceneError(location() + ": " + what); }

// Goes from the outside in and leaves out the parts that are empty, so the same context serves
// errors about a whole file, an object or a single field.
std::string FieldContext::location() const {
    std::string out = file.empty() ? std::string("(data)") : file;
    if (!objectId.empty()) out += ": object '" + objectId + "'";
    if (!componentType.empty()) out += ": component '" + componentType + "'";
    if (!fieldPath.empty()) {
        out += ": field '";
        for (std::size_t i = 0; i < fieldPath.size(); ++i) {
            // List indexes attach without a dot: the parts "items", "[2]", "name" come out as
            // items[2].name. A part after the first must not be empty, because its first character
            // is read here.
            if (i > 0 && fieldPath[i].front() != '[') out += '.';
            out += fieldPath[i];
        }
        out += "'";
    }
    return out;
}

std::string Limit::rule() const {
    using fields_detail::numberText;
    const bool noMax = std::isinf(max);
    if (noMax && min == 0) return minIncluded ? "must not be negative" : "must be above 0";
    if (noMax) return (minIncluded ? "must be at least " : "must be above ") + numberText(min);
    if (minIncluded && maxIncluded) return "must be " + numberText(min) + " to " + numberText(max);
    if (!minIncluded && !maxIncluded) return "must be between " + numberText(min) + " and " + numberText(max);
    return fmt::format("must be {} {} and {} {}", minIncluded ? "at least" : "above", numberText(min),
                       maxIncluded ? "at most" : "below", numberText(max));
}

std::vector<std::string> Fields::unclaimedKeys(const std::set<std::string>& ignore) const {
    std::vector<std::string> out;
    // Data that is not an object has no keys to report, so it gives an empty list and not an
    // error.
    if (!data_.is_object()) return out;
    for (auto it = data_.begin(); it != data_.end(); ++it)
        if (!claimed_.count(it.key()) && !ignore.count(it.key())) out.push_back(it.key());
    return out;
}

namespace fields_detail {

std::string kindOf(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "a whole number";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "something else";
    }
}

// An unregistered type falls back to the compiler's own name for it, which may be hard to read but
// keeps the message from having a gap.
std::string typeName(FieldContext& context, const std::type_info& type) {
    std::string name = context.registry().nameOf(type);
    return name.empty() ? std::string(type.name()) : name;
}

std::string indexLabel(std::size_t index) { return fmt::format("[{}]", index); }

std::string numberText(double value) { return fmt::format("{}", value); }

float finiteFloat(const Json& j, FieldContext& c) {
    if (!j.is_number()) c.fail("expected a number, got " + kindOf(j));
    const double value = j.get<double>();
    // The range is checked as a double, before narrowing: 1e39 is a finite double but lies above
    // the largest float (about 3.4e38), and converting it would be undefined.
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max())
        c.fail("the number " + numberText(value) + " is out of range");
    return static_cast<float>(value);
}

// Fills out[0] up to the length of the list, so `out` needs room for maxCount values. Places past
// a shorter list keep what the caller put there, which is how a default for an optional last
// number works. Items before a bad one have already been written when this throws.
void readFloats(const Json& j, float* out, std::size_t minCount, std::size_t maxCount, FieldContext& c) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        const std::string count =
            minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " to " + std::to_string(maxCount);
        c.fail("expected a list of " + count + " numbers, got " + kindOf(j));
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) c.fail("expected a list of numbers, item " + std::to_string(i) + " is " + kindOf(j[i]));
        out[i] = finiteFloat(j[i], c);
    }
}

} // namespace fields_detail

void FieldCodec<Quat>::read(const Json& j, Quat& v, FieldContext& c) {
    Vec3 euler;
    fields_detail::readFloats(j, &euler[0], 3, 3, c);
    v = math::fromEuler(euler);
}

Json FieldCodec<Quat>::write(const Quat& v, FieldContext&) {
    // Several sets of angles can describe one rotation, so the numbers written may differ from
    // those once read while the rotation stays the same.
    const Vec3 e = math::toEuler(v);
    return Json::array({e.x, e.y, e.z});
}

std::optional<Color> fields_detail::hexColor(const std::string& s) {
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length is tested as well as the match count, because sscanf stops after the last pair
    // and would ignore extra characters. "#ff8000" reads 255, 128 and 0, giving about 1, 0.502 and
    // 0; alpha keeps its 255 and becomes 1.
    const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                    (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
    if (!ok) return std::nullopt;
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

void FieldCodec<Color>::read(const Json& j, Color& v, FieldContext& c) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        const std::optional<Color> color = fields_detail::hexColor(s);
        if (!color) c.fail("expected a colour like \"#rrggbb\", got \"" + s + "\"");
        v = *color;
        return;
    }
    // A list of three numbers leaves the fourth at 1, so the colour is opaque. List values are
    // used as they are, not divided by 255 as the hex pairs are.
    float rgba[4] = {1, 1, 1, 1};
    fields_detail::readFloats(j, rgba, 3, 4, c);
    v = {rgba[0], rgba[1], rgba[2], rgba[3]};
}

Json FieldCodec<Color>::write(const Color& v, FieldContext&) { return Json::array({v.r, v.g, v.b, v.a}); }

void FieldCodec<Ref<GameObject>>::read(const Json& j, Ref<GameObject>& v, FieldContext& c) {
    // The callback holds a reference to v, so the field must stay at its address until the
    // callback has run. A null object clears the reference and is not an error; the empty text
    // returned means success.
    c.deferReference(j, [&v](GameObject* object, Component*) -> std::string {
        v = object ? object->ref() : Ref<GameObject>();
        return {};
    });
}

Json FieldCodec<Ref<GameObject>>::write(const Ref<GameObject>& v, FieldContext& c) {
    return v ? c.writeReference(v.get(), nullptr) : Json();
}

void FieldCodec<Ref<Transform>>::read(const Json& j, Ref<Transform>& v, FieldContext& c) {
    c.deferReference(j, [&v](GameObject* object, Component*) -> std::string {
        // The reference is tied to the liveness token of the object, not to the transform's own.
        v = object ? Ref<Transform>(&object->transform(), object->liveness()) : Ref<Transform>();
        return {};
    });
}

Json FieldCodec<Ref<Transform>>::write(const Ref<Transform>& v, FieldContext& c) {
    return v ? c.writeReference(&v->gameObject(), nullptr) : Json();
}

void FieldCodec<std::shared_ptr<const Template>>::read(const Json& j, std::shared_ptr<const Template>& v,
                                                       FieldContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) c.fail("expected a template name, got " + fields_detail::kindOf(j));
    try {
        v = c.runtime().assets().loadTemplate(j.get<std::string>());
    } catch (const SceneError& e) {
        // Thrown again through fail, so the message names the field that asked for the template as
        // well as what went wrong with it.
        c.fail(e.what());
    }
}

Json FieldCodec<std::shared_ptr<const Template>>::write(const std::shared_ptr<const Template>& v, FieldContext&) {
    return v ? Json(v->name()) : Json();
}

// Returns false, calling nothing, when there is no live target. The std::get calls below match the
// kind of argument the handler takes, because the reader sets target_ only after comparing the
// two.
bool HandlerBinding::invoke() const {
    if (!target_) return false;
    switch (bound_.arg) {
    case BoundHandler::Arg::None: bound_.none(); break;
    case BoundHandler::Arg::Int: bound_.withInt(std::get<int>(argument_)); break;
    case BoundHandler::Arg::Float:
        // A whole number in the data is a fine value for a float handler.
        bound_.withFloat(std::holds_alternative<int>(argument_) ? static_cast<float>(std::get<int>(argument_))
                                                                : std::get<float>(argument_));
        break;
    case BoundHandler::Arg::Bool: bound_.withBool(std::get<bool>(argument_)); break;
    case BoundHandler::Arg::String: bound_.withString(std::get<std::string>(argument_)); break;
    }
    return true;
}

void FieldCodec<HandlerBinding>::read(const Json& j, HandlerBinding& v, FieldContext& c) {
    if (!j.is_object()) c.fail("expected a binding {\"object\", \"component\", \"handler\"}, got " + fields_detail::kindOf(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        // Unknown keys are refused, so a misspelt "arg" is reported instead of being dropped.
        if (key != "object" && key != "component" && key != "handler" && key != "arg")
            c.fail("binding has an unknown key \"" + key + "\"");
    }
    if (!j.contains("object") || !j.contains("component") || !j.contains("handler"))
        c.fail("binding needs \"object\", \"component\" and \"handler\"");
    if (!j["component"].is_string() || !j["handler"].is_string()) c.fail("binding's component and handler are texts");
    v.componentType_ = j["component"].get<std::string>();
    v.handler_ = j["handler"].get<std::string>();
    // The monostate means that no argument was given. Resetting it first keeps an argument from an
    // earlier read out of a binding that has none.
    v.argument_ = std::monostate{};
    if (j.contains("arg")) {
        const Json& arg = j["arg"];
        // The way the number is written decides its kind: 3 is kept as an int, 3.0 as a float. An
        // int goes through the int codec and a float through finiteFloat, so both get their own
        // checks. An explicit null is refused; a binding without an argument leaves the key out.
        if (arg.is_number_integer()) {
            int value = 0;
            FieldCodec<int>::read(arg, value, c);
            v.argument_ = value;
        } else if (arg.is_number_float()) {
            v.argument_ = fields_detail::finiteFloat(arg, c);
        } else if (arg.is_boolean()) {
            v.argument_ = arg.get<bool>();
        } else if (arg.is_string()) {
            v.argument_ = arg.get<std::string>();
        } else {
            c.fail("binding's arg must be a number, true/false or a text, got " + fields_detail::kindOf(arg));
        }
    }
    // Checked before the reference is deferred, so a wrong type name is reported as such and not
    // as a component missing from the object.
    if (!c.registry().has(v.componentType_)) c.fail("unknown component type \"" + v.componentType_ + "\"");
    // Both v and c are held by reference and must outlive the callback. A text returned from it is
    // the error to report; an empty one means the binding is complete.
    c.deferReference(j["object"], [&v, &c](GameObject* object, Component*) -> std::string {
        if (!object) return "binding has no object";
        Component* component = c.registry().findOn(*object, v.componentType_);
        if (!component) return "object '" + object->fileId() + "' has no component " + v.componentType_;
        // Handlers are declared in describe, so it is run once more in FindHandler mode to pick
        // out the one with the wanted name. The empty object only gives Fields some data to refer
        // to.
        Json none = Json::object();
        Fields f(Fields::Mode::FindHandler, c, none, component);
        f.wantHandler(v.handler_);
        component->describe(f);
        const BoundHandler& found = f.foundHandler();
        if (!found) return v.componentType_ + " has no handler \"" + v.handler_ + "\"";
        const bool hasInt = std::holds_alternative<int>(v.argument_);
        const bool hasFloat = std::holds_alternative<float>(v.argument_);
        const bool hasBool = std::holds_alternative<bool>(v.argument_);
        const bool hasString = std::holds_alternative<std::string>(v.argument_);
        const std::string name = "handler \"" + v.handler_ + "\"";
        // The argument must fit the handler exactly, with one exception: a float handler also
        // takes an int, which invoke converts. The reverse is refused, so 3.0 for an int handler
        // fails with "needs a whole-number arg".
        switch (found.arg) {
        case BoundHandler::Arg::None:
            if (!std::holds_alternative<std::monostate>(v.argument_)) return name + " takes no argument";
            break;
        case BoundHandler::Arg::Int:
            if (!hasInt) return name + " needs a whole-number arg";
            break;
        case BoundHandler::Arg::Float:
            if (!hasInt && !hasFloat) return name + " needs a number arg";
            break;
        case BoundHandler::Arg::Bool:
            if (!hasBool) return name + " needs a true/false arg";
            break;
        case BoundHandler::Arg::String:
            if (!hasString) return name + " needs a text arg";
            break;
        }
        // Set only after every check has passed, so a binding that fails never gets a target
        // paired with an unsuitable handler or argument.
        v.object_ = object->ref();
        v.target_ = Ref<Component>::of(component);
        v.bound_ = found;
        return {};
    });
}

Json FieldCodec<HandlerBinding>::write(const HandlerBinding& v, FieldContext& c) {
    Json out = Json::object();
    out["object"] = v.object_ ? c.writeReference(v.object_.get(), nullptr) : Json();
    out["component"] = v.componentType_;
    out["handler"] = v.handler_;
    // The variant holds one kind at a time, so at most one of these lines writes. With no argument
    // the key is left out, as the reader requires.
    if (auto* i = std::get_if<int>(&v.argument_)) out["arg"] = *i;
    if (auto* f = std::get_if<float>(&v.argument_)) out["arg"] = *f;
    if (auto* b = std::get_if<bool>(&v.argument_)) out["arg"] = *b;
    if (auto* s = std::get_if<std::string>(&v.argument_)) out["arg"] = *s;
    return out;
}
