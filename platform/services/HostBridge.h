#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

// Stands in for the phone's native bridge: the game calls static methods of host classes by
// class name, method name and signature; the desktop host registers handlers for the ones it
// implements. An unknown method is a no-op that returns an empty result.
class HostBridge {
public:
    // Arguments and results travel as strings (numbers formatted in decimal).
    using Args = std::vector<std::string>;
    using Handler = std::function<std::string(const Args&)>;

    static HostBridge* getInstance();
    // Registers the handler for class/method/signature (replacing an older one).
    void registerMethod(const std::string& className, const std::string& method, const std::string& signature,
                        Handler handler);
    void unregisterAll();
    // Calls a host method; "" when none is registered.
    std::string callStaticMethod(const std::string& className, const std::string& method,
                                 const std::string& signature, const Args& args = {});
    // True when a handler exists.
    bool hasMethod(const std::string& className, const std::string& method, const std::string& signature) const;
    // Every call made so far, as "class.method signature", for tests.
    const std::vector<std::string>& getCallLog() const { return calls_; }
    void clearCallLog() { calls_.clear(); }

private:
    std::map<std::string, Handler> handlers_;
    std::vector<std::string> calls_;
};

} // namespace platform
