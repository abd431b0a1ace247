#pragma once

#include "platform/core/Event.h"
#include "platform/core/RuntimeSystem.h"

// The ad-mediation service. Placements are numbers the game gives (interstitials 0..3, the rewarded
// video 4). Implementations also test the store's ad-free switch before showing an interstitial or a
// banner, so a caller that forgets shows nothing either, and show nothing before `start`.
class AdService : public RuntimeSystem {
public:
    enum class BannerSide { Left, Right };

    // Starts the service with the player's consent answer; `initialised` is raised once it is up.
    // Later starts do not raise `initialised` again; one without consent stops personalising at once,
    // and only a start with consent (made after a new confirmation) raises it again.
    virtual void start(bool consent) = 0;
    virtual bool started() const = 0;
    // The consent the service runs with now (false before it was started).
    virtual bool personalised() const = 0;

    virtual void showInterstitial(int placement) = 0;
    // The small banner strip along the bottom edge for `placement`; one at a time, shown until hidden.
    virtual void showBanner(int placement) = 0;
    virtual void hideBanner() = 0;
    virtual bool bannerShown() const = 0;
    // The large banner; one at a time, shown until hidden.
    virtual void showBigBanner(BannerSide side) = 0;
    virtual void hideBigBanner() = 0;
    virtual bool bigBannerShown() const = 0;
    // The big banner is served by its own network, which is handed the consent answer separately.
    virtual void setBigBannerConsent(bool consent) = 0;
    virtual bool bigBannerConsent() const = 0;

    // Asks the network to have a rewarded video ready for `placement`.
    virtual void loadRewardedVideo(int placement) = 0;
    virtual bool rewardedVideoReady() const = 0;
    // Plays a rewarded video; `rewardedVideoCompleted` is raised once it was watched to the end.
    // With none ready the player sees "No Video is Availble, Please Try Later." and nothing else
    // happens.
    virtual void showRewardedVideo(int placement) = 0;

    Event<> initialised;
    Event<> rewardedVideoCompleted;
};
