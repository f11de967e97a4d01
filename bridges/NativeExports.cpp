/*
 * Carries calls from the host into the game's singletons, by two routes that share the same code.
 * The exported functions take C types, turn strings into std::string and pass everything on to the
 * social, advertisement, audio or hook code. registerNativeExports wraps each of them in a handler
 * that receives its arguments as text, parses them by position and calls the exported function
 * with null for the two leading pointers. No state is kept here.
 */
#include "bridges/NativeExports.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "bridges/AdsManager.h"
#include "bridges/GameHooks.h"
#include "bridges/SocialManager.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/HostBridge.h"

namespace {

// Building a std::string from a null pointer is undefined, so null is caught here before the
// managers see it.
std::string text(const char* s) { return s ? s : ""; }

// The exported function names spell these same paths with underscores, as JNI looks them up, so a
// renamed host class must change in both places.
const char* const kSocialClass = "com/zentoro/social/JavaSocialManager";
const char* const kAdsClass = "com/zentoro/social/JavaAdsManager";
const char* const kActivityClass = "com/zentoro/fizzlemoorgame/AppActivity";

// Argument i of a bridge call, or "" when it is missing.
std::string arg(const platform::HostBridge::Args& a, std::size_t i) { return i < a.size() ? a[i] : ""; }

// Parsing stops at the first character that does not fit: "12abc" gives 12, and missing or
// non-numeric text gives 0.
int intArg(const platform::HostBridge::Args& a, std::size_t i) {
    const std::string s = arg(a, i);
    return int(std::strtol(s.c_str(), nullptr, 10));
}

double doubleArg(const platform::HostBridge::Args& a, std::size_t i) {
    const std::string s = arg(a, i);
    return std::strtod(s.c_str(), nullptr);
}

// Takes the exact word "true" or a number other than zero: "1" and "-1" give 1, while "false",
// "TRUE", "0" and a missing argument give 0.
unsigned char boolArg(const platform::HostBridge::Args& a, std::size_t i) {
    const std::string s = arg(a, i);
    return (s == "true" || (!s.empty() && std::strtol(s.c_str(), nullptr, 10) != 0)) ? 1 : 0;
}

} // namespace

extern "C" {

void Java_com_zentoro_social_JavaSocialManager_nativeOnMainUserInfoObtained(
    void*, void*, const char* id, const char* firstName, const char* lastName, const char* picURL,
    const char* scores, int maxLevelReached, unsigned char hasRated, int earnedCoins, int usedCoins, int activeLives,
    int maxLives, double lastTimeLifeObtained, const char* timesPlayed) {
    SocialManager::getInstance()->onMainUserInfoRetrieved(text(id), text(firstName), text(lastName), text(picURL),
                                                          text(scores), maxLevelReached, hasRated != 0,
                                                          earnedCoins, usedCoins, activeLives, maxLives,
                                                          lastTimeLifeObtained, text(timesPlayed));
}

void Java_com_zentoro_social_JavaSocialManager_nativeOnFriendsInfoObtained(void*, void*, const char* id,
                                                                           const char* firstName,
                                                                           const char* lastName, const char* picURL,
                                                                           const char* scores, int maxLevelReached) {
    SocialManager::getInstance()->onFriendsInfoRetrieved(text(id), text(firstName), text(lastName), text(picURL),
                                                         text(scores), maxLevelReached);
}

void Java_com_zentoro_social_JavaSocialManager_nativeCallbackPostOnFacebook(void*, void*, int result) {
    SocialManager::getInstance()->callbackPostOnFacebook(result);
}

char* Java_com_zentoro_social_JavaSocialManager_nativeGetString(void*, void*, int type) {
    const std::string s = GameHooks::string(type);
    // The local string ends with this function, so the text is copied to the heap, with one extra
    // byte for the closing NUL. A failed allocation returns null.
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

void Java_com_zentoro_social_JavaAdsManager_nativeOnAdsShown(void*, void*, int type, int shown) {
    AdsManager::getInstance()->onAdsShown(type, shown);
}

void Java_com_zentoro_fizzlemoorgame_AppActivity_resumeMusicNative(void*, void*) {
    platform::AudioEngine::getInstance()->resumeBackgroundMusic();
}

} // extern "C"

void registerNativeExports() {
    using Args = platform::HostBridge::Args;
    platform::HostBridge* bridge = platform::HostBridge::getInstance();
    // The signature lists thirteen arguments: five strings, an int, a boolean, four ints, a double
    // and a string. The indexes 0 to 12 below follow that order, so a change to one needs the same
    // change to the other.
    bridge->registerMethod(
        kSocialClass, "nativeOnMainUserInfoObtained",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IZIIIIDLjava/"
        "lang/String;)V",
        [](const Args& a) {
            // The strings returned by arg are temporaries that live until this whole call ends, so
            // their c_str pointers stay valid while the function copies them.
            Java_com_zentoro_social_JavaSocialManager_nativeOnMainUserInfoObtained(
                nullptr, nullptr, arg(a, 0).c_str(), arg(a, 1).c_str(), arg(a, 2).c_str(), arg(a, 3).c_str(),
                arg(a, 4).c_str(), intArg(a, 5), boolArg(a, 6), intArg(a, 7), intArg(a, 8), intArg(a, 9),
                intArg(a, 10), doubleArg(a, 11), arg(a, 12).c_str());
            // Handlers return a string, so a void method answers with an empty one.
            return std::string();
        });
    bridge->registerMethod(
        kSocialClass, "nativeOnFriendsInfoObtained",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
        [](const Args& a) {
            Java_com_zentoro_social_JavaSocialManager_nativeOnFriendsInfoObtained(
                nullptr, nullptr, arg(a, 0).c_str(), arg(a, 1).c_str(), arg(a, 2).c_str(), arg(a, 3).c_str(),
                arg(a, 4).c_str(), intArg(a, 5));
            return std::string();
        });
    bridge->registerMethod(kSocialClass, "nativeCallbackPostOnFacebook", "(I)V", [](const Args& a) {
        Java_com_zentoro_social_JavaSocialManager_nativeCallbackPostOnFacebook(nullptr, nullptr, intArg(a, 0));
        return std::string();
    });
    bridge->registerMethod(kSocialClass, "nativeGetString", "(I)Ljava/lang/String;", [](const Args& a) {
        char* s = Java_com_zentoro_social_JavaSocialManager_nativeGetString(nullptr, nullptr, intArg(a, 0));
        // The text is copied before the buffer is released, and a null from a failed allocation
        // becomes "". This handler is the caller that owns the buffer, and free matches the malloc
        // behind it.
        std::string out = s ? s : "";
        std::free(s);
        return out;
    });
    bridge->registerMethod(kAdsClass, "nativeOnAdsShown", "(II)V", [](const Args& a) {
        Java_com_zentoro_social_JavaAdsManager_nativeOnAdsShown(nullptr, nullptr, intArg(a, 0), intArg(a, 1));
        return std::string();
    });
    bridge->registerMethod(kActivityClass, "resumeMusicNative", "()V", [](const Args&) {
        Java_com_zentoro_fizzlemoorgame_AppActivity_resumeMusicNative(nullptr, nullptr);
        return std::string();
    });
}
