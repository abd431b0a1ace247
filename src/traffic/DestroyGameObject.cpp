#include "traffic/DestroyGameObject.h"

#include "platform/core/Fields.h"
#include "platform/render/MeshRenderer.h"

void DestroyGameObject::describe(Fields& f) {
    f("clearDistance", clearDistance)("myRoot", myRoot)("myBody", myBody)("human", human)("vehicle", vehicle);
}

void DestroyGameObject::update() {}
