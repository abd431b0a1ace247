/*
 * Binds each widget component type to a string in the given registry. The strings are independent
 * of the C++ names, so renaming a class leaves its registered name as it was.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSpinner.h"

void registerUiTypes(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<EventTrigger>("EventTrigger");
    registry.add<UiSpinner>("UiSpinner");
}
