/*
 * Runs the ads as a small state machine over real time. The show and hide calls only change the
 * state and log it; refreshView then rebuilds the whole picture from that state for the view, if
 * there is one. Once per frame endFrame compares the stored end times with the clock, which ends
 * messages and videos, and beforeUpdate takes the back key while an ad covers the screen. Until
 * start is called, banner requests are held, and start replays them.
 */
#include "platform/services/HouseAds.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/services/HouseAdsView.h"
#include "platform/services/KeyValueStore.h"
#include "platform/services/PhraseTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Static, because nextCard hands out a reference that must stay valid after the call.
const HouseAdCard& plainCard() {
    static const HouseAdCard card{"Advertisement", "", {0.16f, 0.42f, 0.78f, 1}};
    return card;
}

const char* sideName(AdService::BannerSide side) {
    return side == AdService::BannerSide::Right ? "right" : "left";
}

}  // namespace

HouseAds::HouseAds(Runtime& runtime, HouseAdsOptions options)
    : runtime_(runtime), options_(std::move(options)) {
    // The callback captures this object, so the view must not outlive it. A press that comes too
    // early is harmless: closeInterstitial checks the delay itself.
    if (options_.drawn)
        view_ = std::make_unique<HouseAdsView>(runtime_.scene(), [this] { closeInterstitial(); });
}

HouseAds::~HouseAds() = default;

void HouseAds::start(bool consent) {
    if (!started_) {
        started_ = true;
        consent_ = consent;
        Log::info("ads: started ({})", consent ? "personalised with consent" : "without consent");
        // The started flag has to be set by now, or showBanner and showBigBanner would hold the
        // requests again. Listeners of the event below find the held banners already dealt with.
        showHeldBanners();
        initialised.raise();
        return;
    }
    // A withdrawal takes effect at once; only a start with consent (a new confirmation) raises it.
    if (consent == consent_) {
        Log::info("ads: started already ({})", consent ? "personalised with consent" : "without consent");
        return;
    }
    consent_ = consent;
    Log::info("ads: {}", consent ? "consent given, personalised from now on"
                                 : "consent withdrawn, no longer personalised");
}

// Kept apart from the consent given to start; neither changes the other.
void HouseAds::setBigBannerConsent(bool consent) {
    bannerConsent_ = consent;
    Log::info("ads: big banner {}", consent ? "personalised with consent" : "without consent");
}

// House videos are made on the spot, so loading one only says it was asked for.
void HouseAds::loadRewardedVideo(int placement) {
    Log::info("ads: rewarded video asked for (placement {})", placement);
}

// Read from the saved data at each request, so a purchase counts from the next one. An ad already
// up stays until it is closed or hidden.
bool HouseAds::adFree() const { return runtime_.prefs().getInt(options_.adFreeKey, 0) == 1; }

double HouseAds::now() const { return runtime_.clock().unscaledTimeExact(); }

// Interstitials and both banners share one counter. With three cards, requests get 0, 1, 2 and
// then 0 again. The reference points into the options, and callers copy the card.
const HouseAdCard& HouseAds::nextCard() {
    if (options_.cards.empty()) return plainCard();
    return options_.cards[cardIndex_++ % options_.cards.size()];
}

// Without a phrase table the key itself is shown.
std::string HouseAds::phrase(const std::string& key) const {
    const PhraseTable* phrases = runtime_.system<PhraseTable>();
    return phrases ? phrases->translate(key) : key;
}

void HouseAds::showInterstitial(int placement) {
    if (adFree()) {
        Log::info("ads: skipped, ad-free (interstitial, placement {})", placement);
        return;
    }
    // Its moment has passed by the start: shown then, it would cover whatever the player does next.
    if (!started_) {
        Log::info("ads: interstitial at placement {} dropped, the ads are not started", placement);
        return;
    }
    // A second request is dropped, not queued, and the first one's close delay keeps running.
    if (interstitialShown_) {
        Log::info("ads: interstitial for placement {} not shown, one is up already", placement);
        return;
    }
    Log::info("ads: interstitial at placement {}", placement);
    interstitialShown_ = true;
    interstitialPlacement_ = placement;
    interstitialSince_ = now();
    interstitialCard_ = nextCard();
    refreshView();
}

// With a delay of 2 seconds, an interstitial shown at 10.0 can be closed from 12.0 on.
bool HouseAds::interstitialClosable() const {
    return interstitialShown_ && now() - interstitialSince_ >= options_.closeDelaySeconds;
}

bool HouseAds::closeInterstitial() {
    if (!interstitialClosable()) return false;
    interstitialShown_ = false;
    Log::info("ads: interstitial closed");
    refreshView();
    return true;
}

void HouseAds::showBanner(int placement) {
    if (adFree()) {
        Log::info("ads: skipped, ad-free (banner, placement {})", placement);
        return;
    }
    // A screen asks for its banner once, when it opens; held, it shows when the player has answered.
    if (!started_) {
        Log::info("ads: banner (placement {}) waits for the ads to start", placement);
        // Only the latest placement is held; a later request replaces it and hideBanner drops it.
        heldStripPlacement_ = placement;
        return;
    }
    if (stripShown_ && stripPlacement_ == placement) {
        Log::info("ads: banner (placement {}, shown already)", placement);
        return;
    }
    Log::info("ads: banner (placement {})", placement);
    // A strip that only changes placement keeps its card, so the rotation does not move on.
    if (!stripShown_) stripCard_ = nextCard();
    stripShown_ = true;
    stripPlacement_ = placement;
    refreshView();
}

void HouseAds::hideBanner() {
    // Cleared before the early return, so a banner hidden before the start does not turn up at the
    // start.
    heldStripPlacement_ = -1;
    if (!stripShown_) return;
    stripShown_ = false;
    stripPlacement_ = -1;
    Log::info("ads: banner hidden");
    refreshView();
}

void HouseAds::showBigBanner(BannerSide side) {
    if (adFree()) {
        Log::info("ads: skipped, ad-free (big banner)");
        return;
    }
    if (!started_) {
        Log::info("ads: big banner on the {} waits for the ads to start", sideName(side));
        bigBannerHeld_ = true;
        heldBigBannerSide_ = side;
        return;
    }
    if (bannerShown_ && bannerSide_ == side) {
        Log::info("ads: big banner on the {} (shown already)", sideName(side));
        return;
    }
    Log::info("ads: big banner on the {}", sideName(side));
    // Switching sides keeps the card, as with the strip.
    if (!bannerShown_) bannerCard_ = nextCard();
    bannerShown_ = true;
    bannerSide_ = side;
    refreshView();
}

void HouseAds::hideBigBanner() {
    bigBannerHeld_ = false;
    if (!bannerShown_) {
        Log::info("ads: big banner hidden (none was shown)");
        return;
    }
    bannerShown_ = false;
    Log::info("ads: big banner hidden");
    refreshView();
}

// The next-video time begins at 0, so the first video needs no cooldown.
bool HouseAds::rewardedVideoReady() const { return started_ && !videoPlaying_ && now() >= nextVideoAt_; }

float HouseAds::rewardedSecondsLeft() const {
    return videoPlaying_ ? static_cast<float>(std::max(0.0, videoEndsAt_ - now())) : 0.0f;
}

void HouseAds::showRewardedVideo(int placement) {
    // Tested apart from readiness, which is false during a video too: otherwise a second request
    // would put the "no video" message up over the one playing.
    if (videoPlaying_) {
        Log::info("ads: rewarded video for placement {} not shown, one is playing", placement);
        return;
    }
    if (!rewardedVideoReady()) {
        Log::info("ads: no rewarded video ready (placement {})", placement);
        showMessage(phrase(kNoVideoMessage));
        return;
    }
    Log::info("ads: rewarded video at placement {}", placement);
    videoPlaying_ = true;
    // A negative length counts as zero, and such a video ends at the next endFrame.
    videoEndsAt_ = now() + std::max(0.0f, options_.rewardedSeconds);
    refreshView();
}

void HouseAds::showHeldBanners() {
    // Each held request is emptied before it is shown, so it is replayed once. Placement 0 is
    // valid; only a negative one means none. The show calls test the ad-free switch again, as it
    // may have changed while they waited.
    const int strip = std::exchange(heldStripPlacement_, -1);
    if (strip >= 0) showBanner(strip);
    if (std::exchange(bigBannerHeld_, false)) showBigBanner(heldBigBannerSide_);
}

// A new message replaces the current one and restarts its time.
void HouseAds::showMessage(const std::string& text) {
    messageShown_ = true;
    message_ = text;
    messageEndsAt_ = now() + options_.messageSeconds;
    refreshView();
}

void HouseAds::beforeUpdate(float /*interpolation*/) {
    if (!interstitialShown_ && !videoPlaying_) return;
    InputSystem* input = runtime_.system<InputSystem>();
    if (!input || !input->backPressed()) return;
    // Taken even when the close is then refused or a video is playing, so the press does not reach
    // the game underneath.
    input->takeBackKey();
    if (interstitialShown_) closeInterstitial();
}

void HouseAds::endFrame() {
    const double t = now();
    bool changed = false;
    if (messageShown_ && t >= messageEndsAt_) {
        messageShown_ = false;
        changed = true;
    }
    // Headless, no one is there to press close: it goes as soon as it could be closed.
    if (!options_.drawn && interstitialClosable()) closeInterstitial();
    const bool videoEnded = videoPlaying_ && t >= videoEndsAt_;
    if (videoEnded) {
        videoPlaying_ = false;
        // The cooldown counts from the frame that notices the end. A video due at 15.0 but seen at
        // 15.02, with a cooldown of 30, makes the next one ready at 45.02.
        nextVideoAt_ = t + std::max(0.0f, options_.rewardedCooldownSeconds);
        Log::info("ads: rewarded video watched to the end");
    }
    // The countdown and the close button's caption change every frame something is up.
    if (changed || videoEnded || videoPlaying_ || interstitialShown_) refreshView();
    // Raised last, when the video is marked as over and the view is up to date, so a handler may
    // ask for another ad without this function overwriting its state.
    if (videoEnded) rewardedVideoCompleted.raise();
}

// Starts from a fresh screen each time, so an ad that is no longer up leaves nothing behind.
void HouseAds::refreshView() {
    if (!view_) return;
    HouseAdsScreen s;
    s.interstitial = interstitialShown_;
    if (s.interstitial) {
        s.interstitialTitle = phrase("Advertisement");
        s.interstitialCard = interstitialCard_;
        s.closable = interstitialClosable();
        const double left = options_.closeDelaySeconds - (now() - interstitialSince_);
        // Rounded up: 1.4 seconds left reads "2", and the count cannot show "0" while the ad is
        // not yet closable.
        s.closeCaption = s.closable ? phrase("Close") : std::to_string(static_cast<int>(std::ceil(left)));
    }
    s.banner = bannerShown_;
    if (s.banner) {
        s.bannerRight = bannerSide_ == BannerSide::Right;
        s.bannerTitle = phrase("Advertisement");
        s.bannerCard = bannerCard_;
    }
    s.strip = stripShown_;
    if (s.strip) {
        s.stripTitle = phrase("Advertisement");
        s.stripCard = stripCard_;
    }
    s.video = videoPlaying_;
    if (s.video) {
        s.videoTitle = phrase("Rewarded Video");
        // Held at 0, as a refresh can come after the end time but before endFrame ends the video.
        const double left = std::max(0.0, videoEndsAt_ - now());
        s.videoCountdown = std::to_string(static_cast<int>(std::ceil(left)));
        const double total = options_.rewardedSeconds;
        // With 5 seconds in total and 2 left the bar stands at 0.6. A length of zero or less shows
        // it full instead of dividing by it.
        s.videoProgress = total > 0 ? static_cast<float>(1.0 - left / total) : 1.0f;
    }
    s.message = messageShown_;
    s.messageText = message_;
    view_->show(s);
}
