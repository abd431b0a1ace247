#pragma once

#include <memory>
#include <type_traits>

// Shared by an object and every Ref to it; cleared when the object is destroyed, so a Ref can tell
// that its target is gone without ever touching freed memory.
struct Liveness {
    bool alive = true;
};

using LivenessToken = std::shared_ptr<Liveness>;

// A non-owning handle to a scene object, component or transform that reads as empty once its target
// is destroyed (or when it never had one).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target, LivenessToken life) : target_(target), life_(target ? std::move(life) : nullptr) {}

    // Refs convert along the class hierarchy like the pointers they hold.
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : target_(other.unsafeRaw()), life_(other.token()) {}

    // Makes a Ref from a live object or component (anything with a liveness() token).
    template <class U>
        requires std::is_convertible_v<U*, T*>
    static Ref of(U* target) {
        return target ? Ref(target, target->liveness()) : Ref();
    }

    T* get() const { return life_ && life_->alive ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

    void reset() {
        target_ = nullptr;
        life_.reset();
    }

    // The raw pointer whether or not the target lives; only for conversions between Refs.
    T* unsafeRaw() const { return target_; }
    const LivenessToken& token() const { return life_; }

private:
    T* target_ = nullptr;
    LivenessToken life_;
};

template <class T>
Ref<T> refTo(T* target) {
    return Ref<T>::of(target);
}
