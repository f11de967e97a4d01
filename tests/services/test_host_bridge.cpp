/*
 * Checks that handlers registered on the shared bridge are found by class, method name and
 * signature together, and that calls reach them with their arguments and bring back their result.
 * The tests register lambdas, call them through callStaticMethod and compare the returned strings,
 * the captured arguments and the call log. The bridge outlives each test, so the fixture empties
 * its handlers and its log on both sides of a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/HostBridge.h"

using namespace platform;

namespace {
struct HostBridgeTest : ::testing::Test {
    HostBridge* bridge = HostBridge::getInstance();
    void SetUp() override {
        bridge->unregisterAll();
        bridge->clearCallLog();
    }
    void TearDown() override {
        bridge->unregisterAll();
        bridge->clearCallLog();
    }
};
const char* kClass = "com/zentoro/social/JavaSocialManager";
} // namespace

TEST_F(HostBridgeTest, RegisteredHandlerGetsTheArgumentsAndItsResultIsReturned) {
    std::vector<std::string> seen;
    bridge->registerMethod(kClass, "join", "(Ljava/lang/String;I)Ljava/lang/String;",
                           [&](const HostBridge::Args& args) {
                               seen = args;
                               return args.at(0) + "#" + args.at(1);
                           });
    EXPECT_TRUE(bridge->hasMethod(kClass, "join", "(Ljava/lang/String;I)Ljava/lang/String;"));
    EXPECT_EQ(bridge->callStaticMethod(kClass, "join", "(Ljava/lang/String;I)Ljava/lang/String;", {"abc", "17"}),
              "abc#17");
    EXPECT_EQ(seen, (std::vector<std::string>{"abc", "17"}));
}

TEST_F(HostBridgeTest, MethodsAreToldApartByClassNameAndSignature) {
    bridge->registerMethod("A", "m", "()V", [](const HostBridge::Args&) { return std::string("A.m()V"); });
    bridge->registerMethod("A", "m", "(I)V", [](const HostBridge::Args&) { return std::string("A.m(I)V"); });
    bridge->registerMethod("B", "m", "()V", [](const HostBridge::Args&) { return std::string("B.m()V"); });
    EXPECT_EQ(bridge->callStaticMethod("A", "m", "()V"), "A.m()V");
    EXPECT_EQ(bridge->callStaticMethod("A", "m", "(I)V", {"1"}), "A.m(I)V");
    EXPECT_EQ(bridge->callStaticMethod("B", "m", "()V"), "B.m()V");
    // Class B and signature (I)V are both registered, but not with each other, so a lookup that
    // matched only part of the key would wrongly find a handler here.
    EXPECT_EQ(bridge->callStaticMethod("B", "m", "(I)V"), "");
    // Registering again replaces the handler.
    bridge->registerMethod("A", "m", "()V", [](const HostBridge::Args&) { return std::string("new"); });
    EXPECT_EQ(bridge->callStaticMethod("A", "m", "()V"), "new");
}

TEST_F(HostBridgeTest, UnknownMethodIsANoOpReturningEmptyAndBothCallsAreLogged) {
    int calls = 0;
    bridge->registerMethod(kClass, "isLoggedIn", "()Z", [&](const HostBridge::Args&) {
        ++calls;
        return std::string("1");
    });
    EXPECT_FALSE(bridge->hasMethod(kClass, "postOnFacebook", "(I)V"));
    EXPECT_EQ(bridge->callStaticMethod(kClass, "postOnFacebook", "(I)V", {"3"}), "");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(bridge->callStaticMethod(kClass, "isLoggedIn", "()Z"), "1");
    EXPECT_EQ(calls, 1);
    // The log keeps call order and includes the call that found no handler. An entry is class,
    // dot, name, space and signature, and the argument "3" does not appear in it.
    EXPECT_EQ(bridge->getCallLog(), (std::vector<std::string>{std::string(kClass) + ".postOnFacebook (I)V",
                                                              std::string(kClass) + ".isLoggedIn ()Z"}));
    bridge->clearCallLog();
    EXPECT_TRUE(bridge->getCallLog().empty());
    bridge->unregisterAll();
    // The handler is gone, so the call gives an empty string and the counter stays at 1.
    EXPECT_EQ(bridge->callStaticMethod(kClass, "isLoggedIn", "()Z"), "");
    EXPECT_EQ(calls, 1);
}
