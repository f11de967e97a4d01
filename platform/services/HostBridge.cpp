/*
 * Routes calls to named host methods to handlers held in a map, under one text key made of class,
 * method and signature. Handlers are registered first; a call then logs its key, looks the handler
 * up and returns its result.
 */
#include "platform/services/HostBridge.h"

#include "platform/core/Log.h"

namespace platform {

namespace {
// The registry key and call-log entry of one host method.
std::string methodKey(const std::string& className, const std::string& method, const std::string& signature) {
    // For example "Host", "open" and "(I)V" give "Host.open (I)V". Overloads differ in the
    // signature, so each has its own handler.
    return className + "." + method + " " + signature;
}
} // namespace

HostBridge* HostBridge::getInstance() {
    static HostBridge* instance = new HostBridge();
    return instance;
}

void HostBridge::registerMethod(const std::string& className, const std::string& method,
                                const std::string& signature, Handler handler) {
    // An empty handler removes the entry, so a stored handler can be called without a further
    // check.
    std::string key = methodKey(className, method, signature);
    if (handler)
        handlers_[key] = std::move(handler);
    else
        handlers_.erase(key);
}

void HostBridge::unregisterAll() { handlers_.clear(); }

std::string HostBridge::callStaticMethod(const std::string& className, const std::string& method,
                                         const std::string& signature, const Args& args) {
    std::string key = methodKey(className, method, signature);
    // Logged before the lookup, so calls without a handler appear in the log too.
    calls_.push_back(key);
    auto it = handlers_.find(key);
    if (it == handlers_.end()) {
        log::print("HostBridge: no host method %s", key.c_str());
        return "";
    }
    // Copy the handler so it may re-register methods while it runs.
    Handler handler = it->second;
    return handler(args);
}

// Unlike a call, asking leaves no log entry.
bool HostBridge::hasMethod(const std::string& className, const std::string& method,
                           const std::string& signature) const {
    return handlers_.count(methodKey(className, method, signature)) != 0;
}

} // namespace platform
