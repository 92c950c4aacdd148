#pragma once
// HTTP(S) GET through the system proxy with certificate checks on, always fetched anew (no
// cache), with a deadline and a body-size cap.

#include <chrono>
#include <memory>
#include <vector>

#include "core/Limits.h"
#include "platform/Http.h"

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace velmora {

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
    void Finish(const std::shared_ptr<Request>& request);

    std::chrono::milliseconds deadline_;
    unsigned long long maxBodyBytes_;
    std::unique_ptr<QObject> context_;  // owns the queued deliveries of done
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::vector<std::shared_ptr<Request>> running_;
};

}  // namespace velmora
