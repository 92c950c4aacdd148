#pragma once
// HTTP(S) GET of a page's body as text.

#include <optional>
#include <string>

namespace velmora {

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // The body, or nullopt when the request failed.
    virtual std::optional<std::string> Get(const std::string& url) = 0;
};

}  // namespace velmora
