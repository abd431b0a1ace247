#pragma once

#include "platform/core/Math.h"
#include "platform/services/AdService.h"

#include <memory>
#include <string>
#include <vector>

class HouseAdsView;
class Runtime;

// What one house-ad card shows: a headline, a line under it and the card's colour.
struct HouseAdCard {
    std::string headline;
    std::string line;
    Color color{0.16f, 0.42f, 0.78f, 1};
};

struct HouseAdsOptions {
    // The store's ad-free switch: 1 shows no interstitial and no banner.
    std::string adFreeKey = "RemoveAds";
    float closeDelaySeconds = 2;        // real seconds before an interstitial can be closed
    float rewardedSeconds = 5;          // real seconds a rewarded video runs
    float rewardedCooldownSeconds = 0;  // real seconds after a video before the next one is ready
    float messageSeconds = 2;           // real seconds the "no video" message stays
    // False (headless): the same logic with nothing drawn; an interstitial then closes itself as
    // soon as it could be closed, as no one is there to close it.
    bool drawn = true;
    // Shown in turn, one per interstitial or banner; empty: one plain card.
    std::vector<HouseAdCard> cards;
};

// Ads the game draws itself, in a canvas of its own that stays across scene loads: a full-screen
// interstitial with a close button, a small banner strip along the bottom edge, a large banner on one
// side, and a rewarded "video" that counts down and then raises `rewardedVideoCompleted`. Everything
// counts real time, so ads run while the simulation is paused (time scale 0); callers pause the game
// themselves. Each request writes one "ads: ..." line to the log. Nothing shows before `start`, which
// comes once the player has answered the privacy notice: a banner asked for before it waits and shows
// at the start, an interstitial is dropped and no rewarded video is ready.
class HouseAds : public AdService {
public:
    static constexpr const char* kNoVideoMessage = "No Video is Availble, Please Try Later.";
    // Every phrase key the ads show.
    static constexpr const char* kPhraseKeys[] = {kNoVideoMessage, "Advertisement", "Close", "Rewarded Video"};

    HouseAds(Runtime& runtime, HouseAdsOptions options);
    ~HouseAds() override;

    void start(bool consent) override;
    bool started() const override { return started_; }
    bool consent() const { return consent_; }
    bool personalised() const override { return consent_; }

    void showInterstitial(int placement) override;
    void showBanner(int placement) override;
    void hideBanner() override;
    bool bannerShown() const override { return stripShown_; }
    void showBigBanner(BannerSide side) override;
    void hideBigBanner() override;
    bool bigBannerShown() const override { return bannerShown_; }
    void setBigBannerConsent(bool consent) override;
    bool bigBannerConsent() const override { return bannerConsent_; }

    void loadRewardedVideo(int placement) override;

    bool rewardedVideoReady() const override;
    void showRewardedVideo(int placement) override;

    // The back key closes a shown interstitial once it may be closed, as a phone's ads do; while
    // one or a video covers the screen the key is theirs.
    void beforeUpdate(float interpolation) override;
    // Ticks the ads on the frame's real time.
    void endFrame() override;

    int bannerPlacement() const { return stripPlacement_; }  // -1 when no strip is shown
    bool interstitialShown() const { return interstitialShown_; }
    int interstitialPlacement() const { return interstitialPlacement_; }
    bool interstitialClosable() const;
    // The close button: false (and nothing happens) before the close delay has passed.
    bool closeInterstitial();
    BannerSide bannerSide() const { return bannerSide_; }
    bool rewardedVideoPlaying() const { return videoPlaying_; }
    // Real seconds the playing video has left (0 when none plays).
    float rewardedSecondsLeft() const;
    bool messageShown() const { return messageShown_; }
    const std::string& message() const { return message_; }
    const HouseAdsOptions& options() const { return options_; }
    // The widgets, when drawn (tests look at them).
    const HouseAdsView* view() const { return view_.get(); }

private:
    bool adFree() const;
    double now() const;
    const HouseAdCard& nextCard();
    std::string phrase(const std::string& key) const;
    void showMessage(const std::string& text);
    void showHeldBanners();
    void refreshView();

    Runtime& runtime_;
    HouseAdsOptions options_;
    std::unique_ptr<HouseAdsView> view_;
    bool started_ = false;
    bool consent_ = false;
    bool bannerConsent_ = false;
    bool stripShown_ = false;
    int stripPlacement_ = -1;
    HouseAdCard stripCard_;

    bool interstitialShown_ = false;
    int interstitialPlacement_ = -1;
    double interstitialSince_ = 0;
    HouseAdCard interstitialCard_;

    bool bannerShown_ = false;
    BannerSide bannerSide_ = BannerSide::Right;
    HouseAdCard bannerCard_;

    bool videoPlaying_ = false;
    double videoEndsAt_ = 0;
    double nextVideoAt_ = 0;

    // Banners asked for before the start, shown by it; -1 / empty: none.
    int heldStripPlacement_ = -1;
    bool bigBannerHeld_ = false;
    BannerSide heldBigBannerSide_ = BannerSide::Right;

    bool messageShown_ = false;
    std::string message_;
    double messageEndsAt_ = 0;

    std::size_t cardIndex_ = 0;
};
