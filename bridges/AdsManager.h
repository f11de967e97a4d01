#pragma once

// Counts the seconds the game has been in the foreground since an advertisement was last shown.
// The host side shows the advertisements; the play window asks for one when the count is high.
class AdsManager {
public:
    // Seconds of use after which the play window asks for an advertisement.
    static constexpr double kAdsThreshold = 600;

    // The singleton, created on first use and never destroyed.
    static AdsManager* getInstance();

    // Brings the ticker up to date with the game clock and returns it.
    double getAppTickerCount();
    // Sets the ticker (when the saved state is loaded).
    void setAppTickerCount(double ticker);
    // The app goes to the background: count up to now (a negative count starts again from 0).
    void onAppStop();
    // The app comes back: the time spent in the background is not counted.
    void onAppResume();
    // The host reports an advertisement; shown == 1 starts the count again.
    void onAdsShown(int type, int shown);
    // Asks for an advertisement of a type.
    void showAds(int type);
    // Refreshes the advertisement settings (nothing to do on this side).
    void updateAdsServer();

private:
    AdsManager();

    double ticker = 0;
    double referenceTime = 0;
};
