/*
 * Keeps a running total of clock time: each reading adds the gap since referenceTime and moves
 * referenceTime up to now, so no second is counted twice.
 */
#include "bridges/AdsManager.h"

#include "bridges/GameHooks.h"
#include "platform/core/Log.h"

AdsManager* AdsManager::getInstance() {
    static AdsManager* instance = new AdsManager();
    return instance;
}

AdsManager::AdsManager() : referenceTime(GameHooks::now()) {}

double AdsManager::getAppTickerCount() {
    const double now = GameHooks::now();
    // With ticker 100, referenceTime 50 and a clock of 80, the result is 130 and the next gap
    // starts at 80.
    ticker += now - referenceTime;
    referenceTime = now;
    return ticker;
}

void AdsManager::setAppTickerCount(double value) { ticker = value; }

void AdsManager::onAppStop() {
    if (getAppTickerCount() < 0) ticker = 0;
}

void AdsManager::onAppResume() { referenceTime = GameHooks::now(); }

void AdsManager::onAdsShown(int, int shown) {
    if (shown != 1) return;
    ticker = 0;
    referenceTime = GameHooks::now();
}

void AdsManager::showAds(int type) {
    platform::log::print("__ AdsManager::showAds");
    onAdsShown(type, 1);
}

void AdsManager::updateAdsServer() {}
