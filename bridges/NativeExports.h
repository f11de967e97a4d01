#pragma once

// Functions the host activity calls by name. On the phone the first two arguments are the
// Java environment and the calling class; here they are opaque pointers that are not used, Java
// strings arrive as NUL-terminated UTF-8 (null is taken as ""), booleans as 0 or 1.
extern "C" {

// The social network's data for the signed-in user.
void Java_com_zentoro_social_JavaSocialManager_nativeOnMainUserInfoObtained(
    void* env, void* cls, const char* id, const char* firstName, const char* lastName, const char* picURL,
    const char* scores, int maxLevelReached, unsigned char hasRated, int earnedCoins, int usedCoins, int activeLives,
    int maxLives, double lastTimeLifeObtained, const char* timesPlayed);
// One friend of the signed-in user; the ID "-99" ends the list.
void Java_com_zentoro_social_JavaSocialManager_nativeOnFriendsInfoObtained(void* env, void* cls, const char* id,
                                                                           const char* firstName,
                                                                           const char* lastName, const char* picURL,
                                                                           const char* scores, int maxLevelReached);
// The result of a post on the social network (1: posted).
void Java_com_zentoro_social_JavaSocialManager_nativeCallbackPostOnFacebook(void* env, void* cls, int result);
// A configuration string of the host side, in a buffer from malloc that the caller frees.
char* Java_com_zentoro_social_JavaSocialManager_nativeGetString(void* env, void* cls, int type);
// The host showed (shown == 1) an advertisement.
void Java_com_zentoro_social_JavaAdsManager_nativeOnAdsShown(void* env, void* cls, int type, int shown);
// The host asks for the paused music to go on.
void Java_com_zentoro_fizzlemoorgame_AppActivity_resumeMusicNative(void* env, void* cls);

} // extern "C"

// Makes the functions above callable through the desktop host bridge, under their host class and
// method names (for example "com/zentoro/fizzlemoorgame/AppActivity", "resumeMusicNative", "()V").
void registerNativeExports();
