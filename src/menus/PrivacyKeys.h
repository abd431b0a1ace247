#pragma once

// Stored keys of the privacy notice and the consent dialogs.
namespace privacy {

inline constexpr const char* kNoticeKey = "GDRPEnable";                // 1 = the notice was confirmed
inline constexpr const char* kConsentValueKey = "ConsentValue";        // 0 not asked, 1 declined, 2 accepted
inline constexpr const char* kConsentAcceptedKey = "ConsentAccepted";  // 1 = the Yes/No dialog was answered
inline constexpr const char* kConsentAnswerKey = "ConsentAnswer";      // its answer: 1 yes, 0 no

// The ad placement whose rewarded video is loaded once the ads are up.
inline constexpr int kRewardedPlacement = 4;

}  // namespace privacy
