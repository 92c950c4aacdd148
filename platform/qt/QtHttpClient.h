#pragma once
// HTTP(S) GET through the system proxy with certificate checks on, always fetched anew (no
// cache), with a deadline and a body-size cap. The answer is read off the connection here, so
// that only one that came whole (its announced length, its last chunk, the end of its gzip
// stream) is taken, and the cap counts the body as it inflates.

#include <chrono>
#include <memory>
#include <vector>

#include "core/Limits.h"
#include "platform/Http.h"

class QObject;

namespace velmora {

enum class HttpReadState;

class QtHttpClient : public HttpClient {
public:
    // maxBodyBytes: the most any body may bring, whatever a request allows itself.
    explicit QtHttpClient(std::chrono::milliseconds deadline = std::chrono::seconds(kHttpDeadlineSeconds),
                          unsigned long long maxBodyBytes = kMaxSchoolListBytes);
    ~QtHttpClient() override;

    using HttpClient::Start;
    void Start(const std::string& url, unsigned long long maxBodyBytes,
               std::function<void(const HttpResult&)> done) override;
    void Cancel() override;
    std::optional<std::string> Get(const std::string& url) override;

protected:
    unsigned long long DefaultBodyCap() const override { return kMaxWebReplyBytes; }

private:
    struct Request;
    // Opens the connection for the request's current address and sends the GET once it stands.
    void Connect(const std::shared_ptr<Request>& request);
    void Read(const std::shared_ptr<Request>& request);
    void Closed(const std::shared_ptr<Request>& request);
    // Acts on how far the answer has come; false once the request has left its connection.
    bool Answer(const std::shared_ptr<Request>& request, HttpReadState state);
    static void DropConnection(Request& request);
    // Ends the request with result: done receives it later, from the event loop.
    void Deliver(const std::shared_ptr<Request>& request, HttpResult result);

    std::chrono::milliseconds deadline_;
    unsigned long long maxBodyBytes_;
    // Owns the connections, the deadline timers and the queued deliveries of done.
    std::unique_ptr<QObject> context_;
    std::vector<std::shared_ptr<Request>> running_;
};

}  // namespace velmora
