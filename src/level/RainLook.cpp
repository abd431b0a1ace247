/*
 * Applies the rain look once at scene start, and does nothing unless the static chosen flag was
 * set before then.
 */
#include "level/RainLook.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/WetSurfaces.h"

void RainLook::describe(Fields& f) {
    f("rain", rain)("rainSound", rainSound)("wetness", wetness, Limit::range(0, 1))(
        "fogDistance", fogDistance, Limit::positive())("wetMeshes", wetMeshes);
}

void RainLook::start() {
    if (!chosen) return;
    if (GameObject* r = rain.get()) r->setActive(true);
    if (auto* render = runtime().system<RenderSystem>()) {
        RenderSettings& s = render->settings();
        s.wetness = wetness;
        // Scales the distances already in the settings: with a factor of 0.5, fog from 40 to 200
        // becomes 20 to 100.
        s.fog.start *= fogDistance;
        s.fog.end *= fogDistance;
    }
    const int marked = markWettable(scene(), wetMeshes);
    // An empty list is no error, since the meshes may carry their own mark.
    if (!wetMeshes.empty() && marked == 0)
        Log::error("rain: none of the meshes named in wetMeshes is in the scene; nothing gets wet");
    if (AudioSource* sound = rainSound.get()) {
        sound->loop = true;
        sound->play();
    }
}
