#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneError.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

using Json = nlohmann::json;

class Component;
class ComponentRegistry;
class GameObject;
class Runtime;
class Template;
class Transform;

// A handler found on a component, with the argument kind it takes.
struct BoundHandler {
    enum class Arg { None, Int, Float, Bool, String };
    Arg arg = Arg::None;
    std::function<void()> none;
    std::function<void(int)> withInt;
    std::function<void(float)> withFloat;
    std::function<void(bool)> withBool;
    std::function<void(const std::string&)> withString;
    explicit operator bool() const { return none || withInt || withFloat || withBool || withString; }
};

// What codecs see while a component's fields are read from or written to data: where they are (for
// error messages) and how references to other objects are resolved.
class FieldContext {
public:
    virtual ~FieldContext() = default;

    // Resolution of a reference happens once every object of the file or copy exists. `assign`
    // receives the target (null for a null reference) and returns an error text, or "" when fine.
    using Assign = std::function<std::string(GameObject* object, Component* component)>;
    virtual void deferReference(const Json& value, Assign assign) = 0;
    // The data form of a reference to `object` (or to `component` on it).
    virtual Json writeReference(const GameObject* object, const Component* component) = 0;

    virtual Runtime& runtime() = 0;
    virtual const ComponentRegistry& registry() = 0;

    // Throws a SceneError naming the current file, object, component and field.
    [[noreturn]] void fail(const std::string& what) const;
    std::string location() const;

    std::string file;
    std::string objectId;
    std::string componentType;
    std::vector<std::string> fieldPath;
};

// What a number field may hold, declared once with the field. Every number field is also finite.
struct Limit {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minIncluded = true;
    bool maxIncluded = true;

    static constexpr Limit positive() { return {0, std::numeric_limits<double>::infinity(), false, true}; }
    static constexpr Limit nonNegative() { return {0, std::numeric_limits<double>::infinity(), true, true}; }
    // min..max, both included.
    static constexpr Limit range(double min, double max) { return {min, max, true, true}; }
    // Strictly between min and max (a field of view: openRange(0, 180)).
    static constexpr Limit openRange(double min, double max) { return {min, max, false, false}; }

    bool allows(double v) const {
        return (minIncluded ? v >= min : v > min) && (maxIncluded ? v <= max : v < max);
    }
    // "must be above 0", "must be between 0 and 180", ...
    std::string rule() const;
};

// A field of floats found by name (FindField mode): a number, a vector or a colour, set through
// `set` with `count` numbers, and what it may hold.
struct FloatField {
    int count = 0;
    std::function<void(const float* values)> set;
    std::optional<Limit> limit;
    explicit operator bool() const { return count > 0; }
};

// The visitor a component's describe() runs over its fields and handlers:
//   void ParkIt::describe(Fields& f) { f("CountDown", CountDown)("greenLine", greenLine); }
// The same declaration reads scene data, writes copies and finds handlers for button bindings.
class Fields {
public:
    enum class Mode { Read, Write, FindHandler, FindField };

    Fields(Mode mode, FieldContext& context, Json& data, Component* self = nullptr)
        : mode_(mode), context_(context), data_(data), self_(self) {}

    template <class T>
    Fields& operator()(const char* name, T& value);
    // A number field (or a vector or list of numbers) with what it may hold, checked as it is read:
    //   f("radius", radius, Limit::positive())("fieldOfView", fieldOfView, Limit::openRange(0, 180));
    template <class T>
    Fields& operator()(const char* name, T& value, const Limit& limit);

    template <class C>
    Fields& handler(const char* name, void (C::*method)());
    template <class C>
    Fields& handler(const char* name, void (C::*method)(int));
    template <class C>
    Fields& handler(const char* name, void (C::*method)(float));
    template <class C>
    Fields& handler(const char* name, void (C::*method)(bool));
    template <class C>
    Fields& handler(const char* name, void (C::*method)(std::string));
    template <class C>
    Fields& handler(const char* name, void (C::*method)(const std::string&));

    Mode mode() const { return mode_; }
    FieldContext& context() { return context_; }
    // Read mode: the data's keys that no field claimed.
    std::vector<std::string> unclaimedKeys(const std::set<std::string>& ignore = {}) const;
    // FindHandler mode.
    void wantHandler(std::string name) { wanted_ = std::move(name); }
    const BoundHandler& foundHandler() const { return found_; }
    // FindField mode: the field of floats with that name (empty when there is none).
    void wantField(std::string name) { wanted_ = std::move(name); }
    const FloatField& foundField() const { return foundField_; }

private:
    template <class C>
    C* selfAs() const {
        return dynamic_cast<C*>(self_);
    }

    template <class T>
    Fields& field(const char* name, T& value, const Limit* limit);

    Mode mode_;
    FieldContext& context_;
    Json& data_;
    Component* self_;
    std::set<std::string> claimed_;
    std::string wanted_;
    BoundHandler found_;
    FloatField foundField_;
};

// How a field type is read from and written to data. Specialise for new field types.
template <class T>
struct FieldCodec;

namespace fields_detail {
// "#rrggbb" or "#rrggbbaa" as a colour; none for any other text.
std::optional<Color> hexColor(const std::string& text);
std::string kindOf(const Json& value);
// A number as messages show it: "0.5", "-3", "1e+30".
std::string numberText(double value);
// A JSON number as a float; fails when it is not one or does not fit one.
float finiteFloat(const Json& j, FieldContext& c);
std::string typeName(FieldContext& context, const std::type_info& type);
template <class T>
concept Describable = requires(T& t, Fields& f) { t.describe(f); };
} // namespace fields_detail

template <>
struct FieldCodec<bool> {
    static void read(const Json& j, bool& v, FieldContext& c) {
        if (!j.is_boolean()) c.fail("expected true or false, got " + fields_detail::kindOf(j));
        v = j.get<bool>();
    }
    static Json write(const bool& v, FieldContext&) { return v; }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct FieldCodec<T> {
    static void read(const Json& j, T& v, FieldContext& c) {
        if (!j.is_number_integer()) c.fail("expected a whole number, got " + fields_detail::kindOf(j));
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) c.fail("number out of range");
            v = static_cast<T>(u);
            return;
        }
        const auto s = j.get<std::int64_t>();
        if (s < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            (s > 0 && static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
            c.fail("number out of range");
        v = static_cast<T>(s);
    }
    static Json write(const T& v, FieldContext&) { return v; }
};

template <class T>
    requires std::is_floating_point_v<T>
struct FieldCodec<T> {
    static void read(const Json& j, T& v, FieldContext& c) {
        if (!j.is_number()) c.fail("expected a number, got " + fields_detail::kindOf(j));
        if constexpr (std::is_same_v<T, float>) {
            v = fields_detail::finiteFloat(j, c);
        } else {
            v = j.get<T>();
            if (!std::isfinite(v)) c.fail("expected a finite number");
        }
    }
    static Json write(const T& v, FieldContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static void read(const Json& j, std::string& v, FieldContext& c) {
        if (!j.is_string()) c.fail("expected a text, got " + fields_detail::kindOf(j));
        v = j.get<std::string>();
    }
    static Json write(const std::string& v, FieldContext&) { return v; }
};

// Enums are written as their number unless the enum provides names through
//   inline const std::vector<std::string>& enumNames(MyEnum) { ... }   (found by argument lookup)
template <class T>
    requires std::is_enum_v<T>
struct FieldCodec<T> {
    using U = std::underlying_type_t<T>;
    static constexpr bool kNamed = requires(T t) { enumNames(t); };
    static void read(const Json& j, T& v, FieldContext& c) {
        if constexpr (kNamed) {
            if (j.is_string()) {
                const auto& names = enumNames(T{});
                for (std::size_t i = 0; i < names.size(); ++i) {
                    if (names[i] == j.get<std::string>()) {
                        v = static_cast<T>(i);
                        return;
                    }
                }
                c.fail("unknown value \"" + j.get<std::string>() + "\"");
            }
        }
        U raw{};
        FieldCodec<U>::read(j, raw, c);
        v = static_cast<T>(raw);
    }
    static Json write(const T& v, FieldContext&) {
        if constexpr (kNamed) {
            const auto& names = enumNames(T{});
            const auto i = static_cast<std::size_t>(v);
            if (i < names.size()) return names[i];
        }
        return static_cast<U>(v);
    }
};

namespace fields_detail {
// "[i]": a list item in a field path.
std::string indexLabel(std::size_t index);
void readFloats(const Json& j, float* out, std::size_t minCount, std::size_t maxCount, FieldContext& c);
}

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void read(const Json& j, V& v, FieldContext& c) { fields_detail::readFloats(j, &v[0], N, N, c); }
    static Json write(const V& v, FieldContext&) {
        Json out = Json::array();
        for (glm::length_t i = 0; i < N; ++i) out.push_back(v[i]);
        return out;
    }
};

// Rotations are written as Euler degrees [pitch, yaw, roll].
template <>
struct FieldCodec<Quat> {
    static void read(const Json& j, Quat& v, FieldContext& c);
    static Json write(const Quat& v, FieldContext&);
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static void read(const Json& j, Color& v, FieldContext& c);
    static Json write(const Color& v, FieldContext&);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, FieldContext& c) {
        if (!j.is_array()) c.fail("expected a list, got " + fields_detail::kindOf(j));
        v.clear();
        v.resize(j.size());  // sized once: deferred references keep pointing at these elements
        for (std::size_t i = 0; i < j.size(); ++i) {
            c.fieldPath.push_back(fields_detail::indexLabel(i));
            FieldCodec<T>::read(j[i], v[i], c);
            c.fieldPath.pop_back();
        }
    }
    static Json write(const std::vector<T>& v, FieldContext& c) {
        Json out = Json::array();
        for (const T& e : v) out.push_back(FieldCodec<T>::write(e, c));
        return out;
    }
};

namespace fields_detail {
// Reads a value type's described fields from an object, failing on keys it does not describe.
template <Describable T>
void readDescribed(const Json& j, T& v, FieldContext& c) {
    if (!j.is_object()) c.fail("expected an object, got " + kindOf(j));
    Json copy = j;
    Fields f(Fields::Mode::Read, c, copy);
    v.describe(f);
    for (const std::string& key : f.unclaimedKeys()) {
        c.fieldPath.push_back(key);
        c.fail("unknown field");
    }
}
template <Describable T>
Json writeDescribed(const T& v, FieldContext& c) {
    Json out = Json::object();
    Fields f(Fields::Mode::Write, c, out);
    const_cast<T&>(v).describe(f);
    return out;
}
} // namespace fields_detail

// Nested value types with their own describe(Fields&).
template <fields_detail::Describable T>
    requires(!std::is_base_of_v<Component, T>)
struct FieldCodec<T> {
    static void read(const Json& j, T& v, FieldContext& c) { fields_detail::readDescribed(j, v, c); }
    static Json write(const T& v, FieldContext& c) { return fields_detail::writeDescribed(v, c); }
};

template <>
struct FieldCodec<Ref<GameObject>> {
    static void read(const Json& j, Ref<GameObject>& v, FieldContext& c);
    static Json write(const Ref<GameObject>& v, FieldContext& c);
};

template <>
struct FieldCodec<Ref<Transform>> {
    static void read(const Json& j, Ref<Transform>& v, FieldContext& c);
    static Json write(const Ref<Transform>& v, FieldContext& c);
};

// A reference to a component is written as the id of its object; the first component of the field's
// type on that object is taken.
template <class T>
    requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    static void read(const Json& j, Ref<T>& v, FieldContext& c) {
        c.deferReference(j, [&v, &c](GameObject* object, Component* component) -> std::string {
            v.reset();
            if (!object) return {};
            T* found = component ? dynamic_cast<T*>(component) : nullptr;
            if (!found) found = findOn(object);
            if (!found) return "has no component " + fields_detail::typeName(c, typeid(T));
            v = Ref<T>::of(found);
            return {};
        });
    }
    static Json write(const Ref<T>& v, FieldContext& c) {
        T* target = v.get();
        return target ? c.writeReference(&ownerOf(target), target) : Json();
    }

private:
    static T* findOn(GameObject* object) { return object->getComponent<T>(); }
    static GameObject& ownerOf(T* target) { return target->gameObject(); }
};

// A reference to a template file by its template name.
template <>
struct FieldCodec<std::shared_ptr<const Template>> {
    static void read(const Json& j, std::shared_ptr<const Template>& v, FieldContext& c);
    static Json write(const std::shared_ptr<const Template>& v, FieldContext& c);
};

namespace fields_detail {
template <class T>
struct IsGlmVec : std::false_type {};
template <glm::length_t N>
struct IsGlmVec<glm::vec<N, float, glm::defaultp>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Whether a field type is a number, a vector of numbers or a list of those.
template <class T>
constexpr bool numbersOnly() {
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
        return true;
    else if constexpr (IsGlmVec<T>::value)
        return true;
    else if constexpr (IsVector<T>::value)
        return numbersOnly<typename T::value_type>();
    else
        return false;
}
template <class T>
inline constexpr bool kNumbers = numbersOnly<T>();

// How many floats a field of floats holds: a float, a vector of floats or a colour; 0 for others.
template <class T>
constexpr int floatCount() {
    if constexpr (std::is_same_v<T, float>)
        return 1;
    else if constexpr (IsGlmVec<T>::value)
        return T::length();
    else if constexpr (std::is_same_v<T, Color>)
        return 4;
    else
        return 0;
}

template <class T>
std::function<void(const float*)> floatSetter(T& value) {
    if constexpr (std::is_same_v<T, float>)
        return [&value](const float* v) { value = v[0]; };
    else if constexpr (std::is_same_v<T, Color>)
        return [&value](const float* v) { value = {v[0], v[1], v[2], v[3]}; };
    else
        return [&value](const float* v) {
            for (glm::length_t i = 0; i < T::length(); ++i) value[i] = v[i];
        };
}

template <class T, class F>
void forEachNumber(const T& value, F&& f) {
    if constexpr (std::is_arithmetic_v<T>) {
        f(static_cast<double>(value));
    } else if constexpr (IsGlmVec<T>::value) {
        for (glm::length_t i = 0; i < T::length(); ++i) f(static_cast<double>(value[i]));
    } else {
        for (const auto& item : value) forEachNumber(item, f);
    }
}
}  // namespace fields_detail

template <class T>
Fields& Fields::operator()(const char* name, T& value) {
    return field(name, value, nullptr);
}

template <class T>
Fields& Fields::operator()(const char* name, T& value, const Limit& limit) {
    static_assert(fields_detail::kNumbers<T>, "a limit belongs on a field of numbers");
    return field(name, value, &limit);
}

template <class T>
Fields& Fields::field(const char* name, T& value, const Limit* limit) {
    if (mode_ == Mode::Read) {
        auto it = data_.find(name);
        if (it != data_.end()) {
            claimed_.insert(name);
            context_.fieldPath.push_back(name);
            FieldCodec<T>::read(*it, value, context_);
            if constexpr (fields_detail::kNumbers<T>) {
                if (limit)
                    fields_detail::forEachNumber(value, [&](double v) {
                        if (!limit->allows(v))
                            context_.fail(limit->rule() + ", got " + fields_detail::numberText(v));
                    });
            }
            context_.fieldPath.pop_back();
        }
    } else if (mode_ == Mode::Write) {
        context_.fieldPath.push_back(name);
        data_[name] = FieldCodec<T>::write(value, context_);
        context_.fieldPath.pop_back();
    } else if (mode_ == Mode::FindField) {
        if constexpr (fields_detail::floatCount<T>() > 0) {
            if (!foundField_ && wanted_ == name) {
                foundField_.count = fields_detail::floatCount<T>();
                foundField_.set = fields_detail::floatSetter(value);
                if (limit) foundField_.limit = *limit;
            }
        }
    }
    return *this;
}

template <class C>
Fields& Fields::handler(const char* name, void (C::*method)()) {
    if (mode_ == Mode::FindHandler && !found_ && wanted_ == name)
        if (C* self = selfAs<C>()) {
            found_.arg = BoundHandler::Arg::None;
            found_.none = [self, method] { (self->*method)(); };
        }
    return *this;
}

template <class C>
Fields& Fields::handler(const char* name, void (C::*method)(int)) {
    if (mode_ == Mode::FindHandler && !found_ && wanted_ == name)
        if (C* self = selfAs<C>()) {
            found_.arg = BoundHandler::Arg::Int;
            found_.withInt = [self, method](int v) { (self->*method)(v); };
        }
    return *this;
}

template <class C>
Fields& Fields::handler(const char* name, void (C::*method)(float)) {
    if (mode_ == Mode::FindHandler && !found_ && wanted_ == name)
        if (C* self = selfAs<C>()) {
            found_.arg = BoundHandler::Arg::Float;
            found_.withFloat = [self, method](float v) { (self->*method)(v); };
        }
    return *this;
}

template <class C>
Fields& Fields::handler(const char* name, void (C::*method)(bool)) {
    if (mode_ == Mode::FindHandler && !found_ && wanted_ == name)
        if (C* self = selfAs<C>()) {
            found_.arg = BoundHandler::Arg::Bool;
            found_.withBool = [self, method](bool v) { (self->*method)(v); };
        }
    return *this;
}

template <class C>
Fields& Fields::handler(const char* name, void (C::*method)(std::string)) {
    if (mode_ == Mode::FindHandler && !found_ && wanted_ == name)
        if (C* self = selfAs<C>()) {
            found_.arg = BoundHandler::Arg::String;
            found_.withString = [self, method](const std::string& v) { (self->*method)(v); };
        }
    return *this;
}

template <class C>
Fields& Fields::handler(const char* name, void (C::*method)(const std::string&)) {
    if (mode_ == Mode::FindHandler && !found_ && wanted_ == name)
        if (C* self = selfAs<C>()) {
            found_.arg = BoundHandler::Arg::String;
            found_.withString = [self, method](const std::string& v) { (self->*method)(v); };
        }
    return *this;
}
