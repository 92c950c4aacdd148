#pragma once
// HTTP(S) GET through the system proxy with certificate checks on, always fetched anew (no
// cache), with a deadline and a body-size cap. The answer is read off the connection here (see
// HttpAnswerReader), so that only one that came whole is taken and the cap counts the body as it
// inflates. A connection that carried a whole answer is kept for the next request to the same
// server, until CloseIdleConnections. An answer read off a plain (http) connection is handed to
// its caller from that read, any other on the event loop's next turn.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QNetworkProxy>
#include <QString>

#include "core/Limits.h"
#include "platform/Http.h"
#include "platform/HttpAnswer.h"
#include "platform/qt/QtWebAddress.h"

class QObject;
class QTimer;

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
    void CloseIdleConnections() override;

    // Connections opened so far (a kept one counts once however many requests it carries).
    int ConnectionsOpened() const { return connectionsOpened_; }

protected:
    unsigned long long DefaultBodyCap() const override { return kMaxWebReplyBytes; }

private:
    struct Request;
    struct Connection;
    // How a server is reached: straight, through a proxy that carries the connection, by plain
    // requests to a web proxy as full addresses, or (https) through a tunnel the web proxy opens.
    struct Route {
        QNetworkProxy proxy{QNetworkProxy::NoProxy};
        bool plainViaProxy = false;
        bool tunnel = false;
    };

    // The address the request asks now, parsed when first needed.
    static const QUrl& UrlOf(Request& request);
    const Route& RouteFor(Request& request);
    // Sends the request over a kept connection to its server, or over a new one (always a new
    // one for a retry).
    void Dispatch(const std::shared_ptr<Request>& request);
    std::shared_ptr<Connection> Open(const WebTarget& where, const Route& route);
    void Ready(const std::shared_ptr<Connection>& connection);
    // Reads the web proxy's answer to the tunnel's request; false when the tunnel failed.
    bool ReadTunnelAnswer(const std::shared_ptr<Connection>& connection);
    void Read(const std::shared_ptr<Connection>& connection);
    // The connection ended: closed by the server (closed) or reset, refused, failed.
    void Ended(const std::shared_ptr<Connection>& connection, bool closed);
    // Acts on how far the answer has come; false once the request has left its connection.
    bool Answer(const std::shared_ptr<Request>& request, HttpReadState state);
    void Drop(std::shared_ptr<Connection> connection);
    // Ends the requests whose deadline has passed, and waits for the next one's.
    void DeadlinePassed();
    // Ends the request with result: done receives it later, from the event loop.
    void Deliver(const std::shared_ptr<Request>& request, HttpResult result);
    void Post(std::function<void(const HttpResult&)> done, HttpResult result);
    void RunDeliveries();

    std::chrono::milliseconds deadline_;
    unsigned long long maxBodyBytes_;
    // Owns the connections' sockets, the deadline timer and the queued deliveries of done.
    std::unique_ptr<QObject> context_;
    QTimer* deadlineTimer_ = nullptr;  // owned by context_
    QTimer* deliveryTimer_ = nullptr;  // owned by context_: runs the done of ended requests
    std::vector<std::pair<std::function<void(const HttpResult&)>, HttpResult>> deliveries_;
    std::vector<std::shared_ptr<Request>> running_;
    std::vector<std::shared_ptr<Connection>> idle_;  // kept for the next request, oldest first
    std::map<std::string, Route, std::less<>> routes_;  // the system proxy's choice, by server
    // Reads of plain connections under way, from the event loop: an answer they complete is
    // handed to its caller at once.
    int handingOver_ = 0;
    // Cleared as the client goes: a read under way, whose caller destroyed the client, stops.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int connectionsOpened_ = 0;
};

}  // namespace velmora
