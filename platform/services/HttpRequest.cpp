// What both HTTP back ends share: the checks a request passes before it is sent, and GET.
#include <cstring>

#include "platform/services/HttpClient.h"

namespace platform {

namespace {

// A token of HTTP: the characters a method or a header name may hold.
bool isToken(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
        if (!ok) return false;
    }
    return true;
}

} // namespace

std::string HttpClient::checkRequest(const HttpRequest& request) {
    if (!isToken(request.method)) return "bad method '" + request.method + "'";
    if (request.url.empty()) return "no address";
    if (request.url.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return "bad address";
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name)) return "bad header name '" + name + "'";
        // A line break in a value would start a header of its own.
        if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return "bad value of header '" + name + "'";
    }
    return "";
}

void HttpClient::get(const std::string& url, const std::string& tag, Callback callback) {
    HttpRequest request;
    request.url = url;
    request.tag = tag;
    send(request, std::move(callback));
}

} // namespace platform
