#pragma once

#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/PhraseTable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Test doubles of the platform services: they record what the game asked for, and a test drives
// their callbacks by hand.

class RecordingAds : public AdService {
public:
    std::vector<std::string> calls;  // "start 1", "interstitial 2", "banner right", "hide banner", "rewarded 4"
    bool videoReady = true;

    void start(bool consent) override {
        started_ = true;
        calls.push_back(std::string("start ") + (consent ? "1" : "0"));
        initialised.raise();
    }
    bool started() const override { return started_; }
    void showInterstitial(int placement) override { calls.push_back("interstitial " + std::to_string(placement)); }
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
    void showRewardedVideo(int placement) override { calls.push_back("rewarded " + std::to_string(placement)); }
    // The player watched the video to its end.
    void finishVideo() { rewardedVideoCompleted.raise(); }

    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

private:
    bool started_ = false;
    bool banner_ = false;
};

class RecordingAnalytics : public Analytics {
public:
    std::vector<std::string> events;  // "LevelComplete 3", "LevelFail 3", "design GamePlay"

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
    std::string translate(const std::string& key) const override {
        auto lang = phrases.find(current_);
        if (lang != phrases.end())
            if (auto it = lang->second.find(key); it != lang->second.end()) return it->second;
        return key;
    }

private:
    std::string current_ = "English";
};

class RecordingApplication : public Application {
public:
    void setTargetFrameRate(int fps) override { fps_ = fps; }
    int targetFrameRate() const override { return fps_; }

private:
    int fps_ = 60;
};

// The four doubles added to a runtime; the returned pointers stay valid while it lives.
struct ServiceDoubles {
    RecordingAds* ads = nullptr;
    RecordingAnalytics* analytics = nullptr;
    FixedPhraseTable* phrases = nullptr;
    RecordingApplication* application = nullptr;

    static ServiceDoubles addTo(Runtime& runtime) {
        ServiceDoubles d;
        d.ads = static_cast<RecordingAds*>(&runtime.addSystem<AdService>(std::make_unique<RecordingAds>()));
        d.analytics =
            static_cast<RecordingAnalytics*>(&runtime.addSystem<Analytics>(std::make_unique<RecordingAnalytics>()));
        d.phrases =
            static_cast<FixedPhraseTable*>(&runtime.addSystem<PhraseTable>(std::make_unique<FixedPhraseTable>()));
        d.application = static_cast<RecordingApplication*>(
            &runtime.addSystem<Application>(std::make_unique<RecordingApplication>()));
        return d;
    }
};
