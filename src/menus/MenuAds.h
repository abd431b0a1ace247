#pragma once

class AdService;
class Component;

namespace menus {

// The ad service when the menu may ask it for an ad: only once it was started, which the privacy
// notice's confirmation does, so that no ad shows before the player has answered the notice.
AdService* startedAds(const Component& asking);
// The same, and none when the remove-ads purchase was bought ("RemoveAds" = 1): the test that comes
// before every interstitial and big banner.
AdService* adsUnlessRemoved(const Component& asking);

}  // namespace menus
