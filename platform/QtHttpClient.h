#pragma once
// Blocking HTTP(S) GET through the system proxy, always fetched anew (no cache).

#include <memory>

#include "platform/Http.h"

class QNetworkAccessManager;

namespace velmora {

class QtHttpClient : public HttpClient {
public:
    QtHttpClient();
    ~QtHttpClient() override;
    // The body's bytes as the server sent them (also with an error status), or nullopt when
    // no answer came (bad address, refused or broken connection).
    std::optional<std::string> Get(const std::string& url) override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
};

}  // namespace velmora
