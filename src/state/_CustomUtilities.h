#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"

namespace _CustomUtilities {

// A component base that keeps exactly one instance of T alive across scene loads; a copy arriving
// with a reloaded scene removes its own object.
template <class T>
class PersistentSingleton : public Behaviour {
public:
    static inline Ref<T> _instance;

    // The live instance: the one registered, else one found in the scene, else a new object with one.
    static T* Instance(Scene& scene) {
        if (!_instance) _instance = refTo(scene.findObjectOfType<T>(true));
        if (!_instance) _instance = refTo(scene.createObject(typeid(T).name())->template addComponent<T>());
        return _instance.get();
    }

    void awake() override {
        if (!_instance) {
            _instance = refTo(static_cast<T*>(this));
            scene().dontDestroyOnLoad(gameObject());
        } else if (_instance.get() != this) {
            scene().destroy(&gameObject());
        }
    }
};

} // namespace _CustomUtilities
