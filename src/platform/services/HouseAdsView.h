#pragma once

#include "platform/core/Ref.h"
#include "platform/services/HouseAds.h"

#include <functional>
#include <string>

class Button;
class GameObject;
class Image;
class RectTransform;
class Scene;
class Text;

// What the house ads show this frame.
struct HouseAdsScreen {
    bool interstitial = false;
    std::string interstitialTitle;
    HouseAdCard interstitialCard;
    std::string closeCaption;  // the countdown until it can be closed, then the close word
    bool closable = false;

    bool banner = false;
    bool bannerRight = true;
    std::string bannerTitle;
    HouseAdCard bannerCard;

    bool strip = false;
    std::string stripTitle;
    HouseAdCard stripCard;

    bool video = false;
    std::string videoTitle;
    std::string videoCountdown;
    float videoProgress = 0;  // 0..1

    bool message = false;
    std::string messageText;

    bool anything() const { return interstitial || banner || strip || video || message; }
};

// The house ads' widgets: one canvas above every game canvas, kept across scene loads, built the
// first time something is shown (and again should the scene have lost it). Layout in the canvas's
// reference units (1920 x 1080).
class HouseAdsView {
public:
    static constexpr int kSortingOrder = 3000;
    static constexpr const char* kRootName = "HouseAds";
    static constexpr const char* kCloseButtonName = "HouseAdClose";
    // The banner strip, in reference units: centred on the bottom edge, this far above it.
    static constexpr float kStripWidth = 960;
    static constexpr float kStripHeight = 110;
    static constexpr float kStripMargin = 12;

    HouseAdsView(Scene& scene, std::function<void()> onClose);
    // Takes its widgets along: their close button calls back into this view.
    ~HouseAdsView();
    HouseAdsView(const HouseAdsView&) = delete;
    HouseAdsView& operator=(const HouseAdsView&) = delete;

    void show(const HouseAdsScreen& screen);

    GameObject* root() const { return root_.get(); }
    GameObject* interstitial() const { return interstitial_.get(); }
    GameObject* banner() const { return banner_.get(); }
    GameObject* strip() const { return strip_.get(); }
    GameObject* video() const { return video_.get(); }
    GameObject* message() const { return message_.get(); }
    Button* closeButton() const { return close_.get(); }
    Text* messageText() const { return messageText_.get(); }
    Image* videoBar() const { return videoFill_.get(); }

private:
    void build();
    void buildInterstitial(GameObject& parent);
    void buildBanner(GameObject& parent);
    void buildStrip(GameObject& parent);
    void buildVideo(GameObject& parent);
    void buildMessage(GameObject& parent);

    Scene& scene_;
    std::function<void()> onClose_;
    Ref<GameObject> root_;

    Ref<GameObject> interstitial_;
    Ref<Text> interstitialTitle_, interstitialHeadline_, interstitialLine_, closeCaption_;
    Ref<Image> interstitialCard_;
    Ref<Button> close_;

    Ref<GameObject> banner_;
    Ref<RectTransform> bannerRect_;
    Ref<Image> bannerCard_;
    Ref<Text> bannerTitle_, bannerHeadline_, bannerLine_;

    Ref<GameObject> strip_;
    Ref<Image> stripCard_;
    Ref<Text> stripTitle_, stripHeadline_;

    Ref<GameObject> video_;
    Ref<Text> videoTitle_, videoCountdown_;
    Ref<Image> videoFill_;

    Ref<GameObject> message_;
    Ref<Text> messageText_;
};
