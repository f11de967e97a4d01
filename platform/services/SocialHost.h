#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct HttpResponse;

// The desktop's stand-in for the phone's social-network activity: it implements the static methods
// of "com/zentoro/social/JavaSocialManager" on the host bridge by talking to the game's own social
// service (fizzlemoor-social) through the HTTP client, and answers through the native functions the
// game registered on the bridge, always on the main thread. The service address and the session
// token live in the settings store; the password is never kept.
class SocialHost {
public:
    // Result of an account or invite call: ok, and a message (the invite code, the friend's name,
    // or why it failed).
    using Done = std::function<void(bool ok, const std::string& message)>;
    // The class whose methods the host implements.
    static const char* const kClassName;
    // Settings keys of the service address, the session token and the signed-in account's name.
    static const char* const kAddressKey;
    static const char* const kTokenKey;
    static const char* const kAccountKey;
    // The address used until the player gives another.
    static const char* const kDefaultAddress;

    static SocialHost* getInstance();

    // Registers the seven platform methods on the host bridge.
    void install();

    // The service address from the settings (the default when none was stored).
    std::string getServiceAddress() const;
    // The address in its stored form (scheme, host, optional port and path, no trailing '/'), or
    // "" when it is not an http or https address.
    static std::string normaliseAddress(const std::string& address);
    // True when a session token is stored.
    bool hasSession() const;
    // The name of the signed-in account ("" when none).
    std::string getAccountName() const;

    // Creates an account (create) or signs in to one at the address; on success the address, the
    // account name and the session token are stored.
    void signIn(const std::string& address, const std::string& name, const std::string& password, bool create,
                Done done);
    // Ends the session on the service and forgets the token.
    void signOut();
    // A new single-use invite code to share (message = the code).
    void makeInviteCode(Done done);
    // Becomes friends with the player who shared the code (message = their first name).
    void acceptInviteCode(const std::string& code, Done done);
    // Uploads the signed-in player's picture (PNG bytes).
    void uploadPicture(const std::string& png, Done done);

    // Called with the new address after a sign-in stored it (the game points its picture cache there).
    void setAddressListener(std::function<void(const std::string&)> listener) { addressListener_ = std::move(listener); }
    // Opens the window that shows an invite code and takes a friend's (the game's own window).
    void setRequestWindowOpener(std::function<void()> opener) { requestWindowOpener_ = std::move(opener); }
    // Opens a web address; the default hands http and https addresses to the system's browser when
    // a window is open and only logs them otherwise.
    void setWebsiteOpener(std::function<void(const std::string&)> opener) { websiteOpener_ = std::move(opener); }

    // The platform methods, as the bridge calls them.
    void requestMainUserInfo();
    void requestFriendsInfo();
    void uploadMainUserInfo(const std::vector<std::string>& args);
    void postOnFacebook(const std::string& text);
    void rateTheApp();
    void openWebsite(const std::string& url);
    void openRequestWindow();

    // Forgets the listeners and running syncs (tests).
    void resetForTests();

private:
    SocialHost() = default;
    // Sends a JSON (or raw) request to the service with the session token.
    void call(const std::string& method, const std::string& path, const std::string& body,
              std::function<void(const HttpResponse&)> answer, const std::string& type = "application/json");
    // Tells the game there is no signed-in user (ends a sync as failed).
    void reportNoUser();
    // Forgets the token after the service refused it.
    void dropSession();

    int syncGeneration_ = 0;
    std::function<void(const std::string&)> addressListener_;
    std::function<void()> requestWindowOpener_;
    std::function<void(const std::string&)> websiteOpener_;
};

} // namespace platform
