/*
 * Shows house ads as five panels under one root canvas: strip, side banner, interstitial, video
 * and message. State comes in through show(), which takes a full description of what is visible,
 * builds the widgets the first time something is to be shown, then switches the panels on or off
 * and fills the visible ones. The build methods create their panels inactive and keep references
 * to the parts that show() changes later. A press on the close button goes out through the onClose
 * callback; the view itself decides nothing about when an ad ends.
 */
#include "platform/services/HouseAdsView.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/ServiceWidgets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace service_widgets;

namespace {

const Color kWhite = Color::white();
// Not fully opaque: the game stays faintly visible behind the interstitial.
const Color kShade{0, 0, 0, 0.82f};
const Color kVideoBackground{0.02f, 0.02f, 0.04f, 1};

}  // namespace

HouseAdsView::HouseAdsView(Scene& scene, std::function<void()> onClose)
    : scene_(scene), onClose_(std::move(onClose)) {}

HouseAdsView::~HouseAdsView() {
    // The reference gives null when build() never ran or the scene has already lost the canvas;
    // then there is nothing to remove.
    if (GameObject* root = root_.get()) scene_.destroyImmediate(root);
}

// May run more than once in the view's life. It assigns every widget reference anew, so none is
// left pointing at a canvas the scene has lost.
void HouseAdsView::build() {
    GameObject* root = scene_.createObject(kRootName);
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    scene_.dontDestroyOnLoad(*root);
    root_ = root->ref();
    // Later siblings draw on top: a banner under an interstitial, a video over both, the message last.
    buildStrip(*root);
    buildBanner(*root);
    buildInterstitial(*root);
    buildVideo(*root);
    buildMessage(*root);
}

void HouseAdsView::buildInterstitial(GameObject& parent) {
    GameObject* panel = widget(scene_, parent, "HouseAdInterstitial", fill());
    // This image takes the pointer, unlike the banners', so a press beside the card does not fall
    // through to the game.
    image(*panel, kShade, nullptr, true);
    interstitial_ = panel->ref();
    interstitialTitle_ = refTo(text(*widget(scene_, *panel, "Title", topBand(40, 70, 240)), 44, kWhite));

    GameObject* card =
        widget(scene_, *panel, "Card", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {1100, 620}});
    // White is only the starting colour; show() tints the card with the ad's own.
    interstitialCard_ = refTo(image(*card, kWhite, "builtin:rounded", true, 1.0f));
    interstitialHeadline_ = refTo(text(*widget(scene_, *card, "Headline", topBand(90, 180, 60)), 72, kWhite));
    interstitialLine_ = refTo(text(*widget(scene_, *card, "Line", topBand(320, 200, 60)), 40, kWhite));

    // Anchors and pivot all sit at the top right corner, so the offset puts the button's own
    // corner 40 units in from the right and 30 down.
    GameObject* close =
        widget(scene_, *panel, kCloseButtonName, {{1, 1}, {1, 1}, {1, 1}, {-40, -30}, {220, 90}});
    image(*close, {1, 1, 1, 0.92f}, "builtin:circle", true, 1.4f);
    auto* button = close->addComponent<Button>();
    // The listener captures `this`, so the button must not outlive the view. onClose_ is tested at
    // the press because calling an empty std::function throws.
    button->addOnClickListener([this] {
        if (onClose_) onClose_();
    });
    close_ = refTo(button);
    closeCaption_ = refTo(text(*widget(scene_, *close, "Caption", fill()), 36, {0.1f, 0.1f, 0.12f, 1}));
    // Stays hidden until show() asks for it, so building the canvas for another panel does not
    // bring this one up.
    panel->setActive(false);
}

void HouseAdsView::buildBanner(GameObject& parent) {
    // A half-page strip at the middle of one side; it takes no pointer, so the game's own buttons
    // under its edge still work.
    GameObject* strip =
        widget(scene_, parent, "HouseAdBanner", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-24, 0}, {320, 620}});
    bannerCard_ = refTo(image(*strip, kWhite, "builtin:rounded", false, 1.0f));
    // Kept because show() moves the banner between the sides; the right side set above is only
    // where it starts.
    bannerRect_ = refTo(strip->getComponent<RectTransform>());
    banner_ = strip->ref();
    bannerTitle_ = refTo(text(*widget(scene_, *strip, "Title", topBand(16, 40, 16)), 26, {1, 1, 1, 0.8f}));
    bannerHeadline_ = refTo(text(*widget(scene_, *strip, "Headline", topBand(90, 220, 24)), 44, kWhite));
    bannerLine_ = refTo(text(*widget(scene_, *strip, "Line", topBand(330, 240, 24)), 30, kWhite));
    strip->setActive(false);
}

void HouseAdsView::buildStrip(GameObject& parent) {
    // The small banner: a strip at the middle of the bottom edge, clear of the side banner. Like the
    // big one it takes no pointer.
    GameObject* strip =
        widget(scene_, parent, "HouseAdStrip",
               {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, kStripMargin}, {kStripWidth, kStripHeight}});
    stripCard_ = refTo(image(*strip, kWhite, "builtin:rounded", false, 1.0f));
    strip_ = strip->ref();
    // Stretched over the strip's height at its left end: it starts 24 units in and is 220 wide, so
    // it ends at 244.
    stripTitle_ = refTo(text(*widget(scene_, *strip, "Title", {{0, 0}, {0, 1}, {0, 0.5f}, {24, 0}, {220, 0}}),
                             24, {1, 1, 1, 0.8f}, TextAnchor::MiddleLeft));
    // Stretched over the strip, then made 300 narrower and moved 110 to the right: of the 960
    // units it covers 260 to 920, which leaves a gap of 16 after the title and 40 at the right
    // end.
    stripHeadline_ =
        refTo(text(*widget(scene_, *strip, "Headline", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {110, 0}, {-300, -16}}),
                   40, kWhite));
    strip->setActive(false);
}

// The background is opaque and takes the pointer, so the game can be neither seen nor pressed
// behind the video.
void HouseAdsView::buildVideo(GameObject& parent) {
    GameObject* panel = widget(scene_, parent, "HouseAdVideo", fill());
    image(*panel, kVideoBackground, nullptr, true);
    video_ = panel->ref();
    videoTitle_ = refTo(text(*widget(scene_, *panel, "Title", topBand(60, 80, 120)), 48, kWhite));
    videoCountdown_ = refTo(text(
        *widget(scene_, *panel, "Countdown", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {600, 260}}),
        200, kWhite));
    // The width comes from the anchors alone, 20% to 80% of the panel: 1152 units on a canvas 1920
    // wide.
    GameObject* bar =
        widget(scene_, *panel, "Bar", {{0.2f, 0.22f}, {0.8f, 0.22f}, {0.5f, 0.5f}, {0, 0}, {0, 28}});
    image(*bar, {1, 1, 1, 0.2f}, "builtin:circle", false, 4.6f);
    GameObject* fillBar = widget(scene_, *bar, "Fill", fill());
    Image* fillImage = image(*fillBar, {0.35f, 0.8f, 0.45f, 1}, nullptr, false);
    // A filled image draws only the fillAmount share of itself, so show() moves the bar with one
    // number and never resizes the widget.
    fillImage->imageType = ImageType::Filled;
    fillImage->fillMethod = FillMethod::Horizontal;
    fillImage->fillOrigin = 0;
    fillImage->fillAmount = 0;
    videoFill_ = refTo(fillImage);
    panel->setActive(false);
}

// The box takes no pointer, so a message does not block what lies under it. Its text area is 60
// narrower and 20 lower than the box, a margin of 30 at the sides and 10 above and below.
void HouseAdsView::buildMessage(GameObject& parent) {
    GameObject* toast = widget(scene_, parent, "HouseAdMessage",
                               {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1200, 150}});
    image(*toast, {0.08f, 0.08f, 0.1f, 0.92f}, "builtin:rounded", false, 1.5f);
    message_ = toast->ref();
    messageText_ = refTo(text(
        *widget(scene_, *toast, "Text", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-60, -20}}), 40, kWhite));
    toast->setActive(false);
}

// Applies the whole state at each call: a panel whose flag is false is switched off whatever the
// call before showed. A hidden panel keeps its old texts, which the call that shows it again
// replaces.
void HouseAdsView::show(const HouseAdsScreen& s) {
    // A game that never shows a house ad never gets the canvas. Once it is built, a screen with
    // nothing on it must still go on from here, to hide the panels.
    if (!root_) {
        if (!s.anything()) return;
        build();
    }

    setActive(interstitial_, s.interstitial);
    if (s.interstitial) {
        setText(interstitialTitle_, s.interstitialTitle);
        setText(interstitialHeadline_, s.interstitialCard.headline);
        setText(interstitialLine_, s.interstitialCard.line);
        if (Image* card = interstitialCard_.get()) card->color = s.interstitialCard.color;
        setText(closeCaption_, s.closeCaption);
        // Written only when it differs, since a screen describes a single frame and the flag is
        // mostly the same as in the one before.
        if (Button* b = close_.get(); b && b->isInteractable() != s.closable) b->setInteractable(s.closable);
    }

    setActive(banner_, s.banner);
    if (s.banner) {
        if (RectTransform* rt = bannerRect_.get()) {
            // One number serves anchors and pivot, which pins the banner's outer edge to the
            // chosen side. The offset changes sign with it so that the margin of 24 points inward
            // on both sides.
            const float x = s.bannerRight ? 1.0f : 0.0f;
            rt->anchorMin = rt->anchorMax = {x, 0.5f};
            rt->pivot = {x, 0.5f};
            rt->anchoredPosition = {s.bannerRight ? -24.0f : 24.0f, 0};
        }
        if (Image* card = bannerCard_.get()) card->color = s.bannerCard.color;
        setText(bannerTitle_, s.bannerTitle);
        setText(bannerHeadline_, s.bannerCard.headline);
        setText(bannerLine_, s.bannerCard.line);
    }

    setActive(strip_, s.strip);
    if (s.strip) {
        if (Image* card = stripCard_.get()) card->color = s.stripCard.color;
        setText(stripTitle_, s.stripTitle);
        setText(stripHeadline_, s.stripCard.headline);
    }

    setActive(video_, s.video);
    if (s.video) {
        setText(videoTitle_, s.videoTitle);
        setText(videoCountdown_, s.videoCountdown);
        // The progress is the share drawn: 0.25 fills 288 units of a bar 1152 wide.
        if (Image* bar = videoFill_.get()) bar->setFillAmount(s.videoProgress);
    }

    setActive(message_, s.message);
    if (s.message) setText(messageText_, s.messageText);
}
