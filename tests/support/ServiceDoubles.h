/*
 * Stands in for the platform's ads, analytics, phrases, application, downloads and purchases, so
 * that game code runs without the real services. Calls from the game end up in public lists and
 * flags that a test reads, while public settings and methods let the test decide what the game
 * gets back. ServiceDoubles::addTo registers all of them with a runtime and keeps typed pointers
 * for the test.
 */
#pragma once

#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/PhraseTable.h"
#include "platform/services/WebText.h"
#include "support/ScriptedPurchasing.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Test doubles of the platform services: they record what the game asked for, and a test drives
// their callbacks by hand.

class RecordingAds : public AdService {
public:
    // "start 1", "interstitial 2", "strip 0", "hide strip", "banner right", "hide banner", "rewarded 4",
    // "load rewarded 4", "banner consent 0"
    std::vector<std::string> calls;
    // Only what rewardedVideoReady() reports; showRewardedVideo records its call whatever this
    // says.
    bool videoReady = true;

    // Every call updates the consent and is recorded, but the initialised event is raised only by
    // the first. It comes last, so a handler already sees started() as true and the call in the
    // list.
    void start(bool consent) override {
        const bool first = !started_;
        started_ = true;
        personalised_ = consent;
        calls.push_back(std::string("start ") + (consent ? "1" : "0"));
        if (first) initialised.raise();
    }
    bool started() const override { return started_; }
    bool personalised() const override { return personalised_; }
    void setBigBannerConsent(bool consent) override {
        bannerConsent_ = consent;
        calls.push_back(std::string("banner consent ") + (consent ? "1" : "0"));
    }
    bool bigBannerConsent() const override { return bannerConsent_; }
    void loadRewardedVideo(int placement) override {
        calls.push_back("load rewarded " + std::to_string(placement));
    }
    void showInterstitial(int placement) override {
        calls.push_back("interstitial " + std::to_string(placement));
    }
    // The strip and the big banner have separate flags, so showing or hiding one leaves the other
    // as it was.
    void showBanner(int placement) override {
        strip_ = true;
        calls.push_back("strip " + std::to_string(placement));
    }
    void hideBanner() override {
        strip_ = false;
        calls.push_back("hide strip");
    }
    bool bannerShown() const override { return strip_; }
    // The side is kept only in the recorded call; the flag says just that a big banner is up.
    void showBigBanner(BannerSide side) override {
        banner_ = true;
        calls.push_back(side == BannerSide::Right ? "banner right" : "banner left");
    }
    void hideBigBanner() override {
        banner_ = false;
        calls.push_back("hide banner");
    }
    bool bigBannerShown() const override { return banner_; }
    bool rewardedVideoReady() const override { return videoReady; }
    // Nothing completes by itself: the game hears of a watched video only when the test calls
    // finishVideo().
    void showRewardedVideo(int placement) override {
        calls.push_back("rewarded " + std::to_string(placement));
    }
    // The player watched the video to its end.
    void finishVideo() { rewardedVideoCompleted.raise(); }

    // rfind with position 0 matches only at the start of a call. With "banner right", "hide
    // banner" and "banner consent 0" recorded, the prefix "banner" counts 2, so give "banner
    // right" to count one kind.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

private:
    bool started_ = false;
    bool personalised_ = false;
    bool bannerConsent_ = false;
    bool banner_ = false;
    bool strip_ = false;
};

class RecordingAnalytics : public Analytics {
public:
    std::vector<std::string> events;  // "LevelComplete 3", "LevelFail 3", "design GamePlay"

    // The entry uses the name the caller passes, so a completed and a failed level can be told
    // apart only by that name.
    void levelCompleted(const std::string& name, const std::string& number) override {
        events.push_back(name + " " + number);
    }
    void levelFailed(const std::string& name, const std::string& number) override {
        events.push_back(name + " " + number);
    }
    void designEvent(const std::string& name) override { events.push_back("design " + name); }
};

// Phrases by language; a key with no entry in the current language reads as the key.
class FixedPhraseTable : public PhraseTable {
public:
    std::map<std::string, std::map<std::string, std::string>> phrases;  // language -> key -> text

    void setCurrentLanguage(const std::string& name) override { current_ = name; }
    std::string currentLanguage() const override { return current_; }
    // Looks in the current language alone, with no fallback to another. The const method needs
    // find, as operator[] would add missing entries.
    std::string translate(const std::string& key) const override {
        auto lang = phrases.find(current_);
        if (lang != phrases.end())
            if (auto it = lang->second.find(key); it != lang->second.end()) return it->second;
        return key;
    }
    // Searches every language, so it can be true for a key that translate() still returns
    // unchanged in the current one.
    bool has(const std::string& key) const override {
        for (const auto& [language, texts] : phrases)
            if (texts.count(key)) return true;
        return false;
    }

private:
    std::string current_ = "English";
};

class RecordingApplication : public Application {
public:
    std::vector<std::string> opened;  // every address asked for, in order
    bool quitAsked = false;
    bool online = true;
    std::string id = "com.rozuzoriru.vantrel";

    void setTargetFrameRate(int fps) override { fps_ = fps; }
    int targetFrameRate() const override { return fps_; }
    // Opens nothing and always reports success.
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    // Only sets the flag; the test carries on and checks it afterwards.
    void quit() override { quitAsked = true; }
    bool networkReachable() const override { return online; }
    std::string applicationId() const override { return id; }
    std::string platformName() const override { return "Linux"; }

private:
    int fps_ = 60;
};

// Downloads answered by the test: each address maps to a body or a failure, handed over at the next
// frame's end (as the real service does, never inside `get`).
class ScriptedWebText : public WebText {
public:
    struct Answer {
        bool ok = true;
        std::string text;
        std::string error;
    };
    // Looked up at delivery and not in get(), so a test may still add or change an answer while
    // the request is pending.
    std::map<std::string, Answer> answers;  // an address with no answer fails with "no answer"
    std::vector<std::string> asked;
    bool holdAnswers = false;  // true: requests stay pending until `deliver()`

    // The list shares ownership with the caller, so a request stays alive until it is delivered
    // even if the caller has dropped it.
    std::shared_ptr<WebTextRequest> get(const std::string& url) override {
        asked.push_back(url);
        auto request = std::make_shared<WebTextRequest>(url);
        pending_.push_back(request);
        return request;
    }
    // Held requests are kept, not lost: once holdAnswers is false again, the next frame's end
    // delivers them all.
    void endFrame() override {
        if (!holdAnswers) deliver();
    }
    void deliver() {
        for (auto& request : pending_) {
            auto it = answers.find(request->url());
            if (it == answers.end())
                request->finish(false, {}, "no answer");
            else
                request->finish(it->second.ok, it->second.text, it->second.error);
        }
        // Emptied so that a later delivery does not finish the same requests twice.
        pending_.clear();
    }

private:
    std::vector<std::shared_ptr<WebTextRequest>> pending_;
};

// The six doubles added to a runtime; the returned pointers stay valid while it lives.
struct ServiceDoubles {
    RecordingAds* ads = nullptr;
    RecordingAnalytics* analytics = nullptr;
    FixedPhraseTable* phrases = nullptr;
    RecordingApplication* application = nullptr;
    ScriptedWebText* web = nullptr;
    ScriptedPurchasing* purchasing = nullptr;

    // Call it once the runtime exists and before game code looks for these services. The runtime
    // takes ownership, so the pointers must not be deleted or used after it ends.
    static ServiceDoubles addTo(Runtime& runtime) {
        ServiceDoubles d;
        // Registered under the interface type, which is what game code asks for. The cast back is
        // valid because the object was made as a RecordingAds in this same statement; the other
        // five follow the pattern.
        d.ads = static_cast<RecordingAds*>(&runtime.addSystem<AdService>(std::make_unique<RecordingAds>()));
        d.analytics = static_cast<RecordingAnalytics*>(
            &runtime.addSystem<Analytics>(std::make_unique<RecordingAnalytics>()));
        d.phrases = static_cast<FixedPhraseTable*>(
            &runtime.addSystem<PhraseTable>(std::make_unique<FixedPhraseTable>()));
        d.application = static_cast<RecordingApplication*>(
            &runtime.addSystem<Application>(std::make_unique<RecordingApplication>()));
        d.web =
            static_cast<ScriptedWebText*>(&runtime.addSystem<WebText>(std::make_unique<ScriptedWebText>()));
        d.purchasing = static_cast<ScriptedPurchasing*>(
            &runtime.addSystem<Purchasing>(std::make_unique<ScriptedPurchasing>()));
        return d;
    }
};
