/*
 * Two gates in front of the ad service: the stored purchase flag is read first, then whether the
 * service exists and has started. Null means no ad.
 */
#include "menus/MenuAds.h"

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"
#include "platform/services/KeyValueStore.h"

namespace menus {

AdService* startedAds(const Component& asking) {
    AdService* ads = asking.runtime().system<AdService>();
    return ads && ads->started() ? ads : nullptr;
}

AdService* adsUnlessRemoved(const Component& asking) {
    if (asking.prefs().getInt("RemoveAds", 0) != 0) return nullptr;
    return startedAds(asking);
}

}  // namespace menus
