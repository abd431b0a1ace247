#include "platform/services/WebAddress.h"

#include "platform/core/Log.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

constexpr std::size_t kPrintableLength = 300;

bool schemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// libcurl's parser, for what the prefix test cannot see: spaces, control characters, bad ports,
// bad host names.
std::string parserRefusal(std::string_view url) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle) return "out of memory";
    const std::string text(url);
    const CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0);
    if (rc == CURLUE_OK) return {};
    std::string reason = lower(curl_url_strerror(rc));
    return reason.empty() ? "not a valid address" : reason;
}

}  // namespace

std::string webAddressRefusal(std::string_view url) {
    if (url.empty()) return "empty address";
    const std::size_t colon = url.find(':');
    const bool hasScheme =
        colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0])) &&
        std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), schemeChar);
    if (!hasScheme) return "no scheme (http or https)";
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https")
        return fmt::format("scheme \"{}\" is not http or https", printableAddress(scheme));
    // libcurl would read "http:/host" and "http:///host" as having a host; a link like that is a typo
    // or a trick, so the slashes and the host must be there as written.
    const std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return "no \"//\" after the scheme";
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    const std::string_view host = authority.substr(authority.find('@') + 1);
    if (host.empty() || host[0] == ':') return "no host";
    return parserRefusal(url);
}

std::string printableAddress(std::string_view url) { return Log::printable(url, kPrintableLength); }
