#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class KeyValueStore;

// The bike page: browsing the five bikes with the arrows, back to the front page, on to the level
// list. Buying is upperbar's.
class BikeSelectionUI : public Behaviour {
public:
    static constexpr int kBikeCount = 5;
    // Bike index under view, 0..4; the gameplay screen sets it back to 0.
    static inline int bikeNumber = 0;

    // The stored ownership key of bike index 1..4 ("Bike2".."Bike5").
    static std::string ownershipKey(int bikeIndex);
    // Whether the player owns bike index `bikeIndex`: index 0 always, 1..4 when the stored flag is
    // exactly 1. With `reportBad`, a stored value other than 0 or 1 gets one log line.
    static bool owns(KeyValueStore& store, int bikeIndex, bool reportBad = false);

    std::vector<Ref<GameObject>> bikes;                // the displayed bike per bike index
    std::vector<Ref<GameObject>> bikesSpecifications;  // the stat card per bike index
    std::vector<int> price;                            // coins per bike index (entry 0 unused)
    // Cached ownership of bike index 1..4 (1 = owned).
    int bike2Lock = 0, bike3Lock = 0, bike4Lock = 0, bike5Lock = 0;
    Ref<GameObject> BikeLock2, BikeLock3, BikeLock4, BikeLock5;
    Ref<GameObject> Buy2, Buy3, Buy4, Buy5;
    Ref<GameObject> Bike2Price, Bike3Price, Bike4Price, Bike5Price;
    Ref<GameObject> MainMenuPlayButton, BikeSelectionNextButton, RateUsButton, MoreAppsButton, BackButton,
        ForwardArrow, BackwardArrow, Store, Option, logo, removeAds, restore, BGimage;
    Ref<GameObject> MainMenuBike;         // the bike display of this page
    Ref<GameObject> LevelSelectionImage;  // the level list
    Ref<GameObject> upperbar;             // the coin bar

    void describe(Fields& f) override;
    void awake() override;
    void start() override;

    void NextBike();
    void PreviousBike();
    // Back to the front page.
    void Back();
    // On to the level list; a locked bike opens its buy flow instead.
    void Play();
    // Reads the four ownership flags again (after a purchase).
    void Reset();

    // The cached flag of bike index `b` (index 0 is always owned).
    bool cachedOwned(int b) const;
    // The price of bike index `b`, or 0 when the scene gave none.
    int priceOf(int b) const;

private:
    void step(int by);
    void showLockWidgets(int b, bool shown);
};
