#include "platform/qt/QtHttpClient.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QNetworkProxyFactory>
#include <QScopedValueRollback>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/qt/QtWebAddress.h"

namespace velmora {

namespace {

// How much of a body may wait unread in the connection between two reads of this thread.
constexpr qint64 kHttpReadBufferBytes = 64 * 1024;
// Reads of one connection before the event loop gets its turn (1 MB at the most).
constexpr int kReadsPerTurn = 16;
// Redirects followed for one request; more is taken as a loop.
constexpr int kMaxRedirects = 20;
// Connections kept open for later requests; the oldest goes first.
constexpr std::size_t kMaxIdleConnections = 8;

// Whether the server closed the connection (it sent its end, and nothing failed), judged on a
// second descriptor of the socket: the window toolkit reads a reset as a close, and closes its own
// descriptor as it reports either. A connection that cannot be judged counts as not closed.
bool ServerClosed(int watch) {
    if (watch < 0) return false;
    int error = 0;
    socklen_t errorSize = sizeof error;
    if (::getsockopt(watch, SOL_SOCKET, SO_ERROR, &error, &errorSize) != 0 || error != 0) return false;
    tcp_info info{};
    socklen_t infoSize = sizeof info;
    if (::getsockopt(watch, IPPROTO_TCP, TCP_INFO, &info, &infoSize) != 0) return false;
    // The server's end came in and our side is still open: a close. A reset leaves it closed.
    return info.tcpi_state == TCP_CLOSE_WAIT;
}

// The proxy's user and password from the system settings, as a header line ("" without them).
// They go with the first request to the proxy: a proxy that asks for them may close the
// connection with its refusal.
QByteArray ProxyAuthorization(const QNetworkProxy& proxy) {
    if (proxy.user().isEmpty()) return {};
    return "Proxy-Authorization: Basic " +
           (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64() + "\r\n";
}

// Writes a request and hands it to the system at once, rather than on the event loop's next
// turn. Over a connection not (yet) encrypted, with nothing queued before it, it goes straight to
// the socket: the toolkit's write queue would cost the event loop a round of its notifications
// for every lookup.
void Send(QTcpSocket* socket, std::string_view bytes) {
    std::size_t sent = 0;
    const auto* secure = qobject_cast<const QSslSocket*>(socket);
    const int descriptor = static_cast<int>(socket->socketDescriptor());
    if ((secure == nullptr || secure->mode() == QSslSocket::UnencryptedMode) && descriptor >= 0 &&
        socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState) {
        const ssize_t n = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) sent = static_cast<std::size_t>(n);
        if (sent == bytes.size()) return;
    }
    // The rest, or all of it, through the toolkit, which also tells a connection that failed.
    socket->write(bytes.data() + sent, static_cast<qint64>(bytes.size() - sent));
    socket->flush();
}

// What the toolkit holds of the connection unread, without asking the system (which an
// unbuffered socket's bytesAvailable does): bytes that came with an answer are the reader's.
qint64 Unread(const QTcpSocket* socket) {
    return socket->QIODevice::bytesAvailable();
}

}  // namespace

struct QtHttpClient::Request {
    std::string address;  // the address first asked, as given
    QUrl url;             // the address asked now, once parsed (always after a redirect)
    WebTarget target;     // where the address asked now goes
    int redirects = 0;
    unsigned long long cap = 0;
    std::function<void(const HttpResult&)> done;
    std::chrono::steady_clock::time_point expires;  // the deadline
    std::shared_ptr<Connection> connection;
    std::unique_ptr<HttpAnswerReader> reader;
    std::string head;      // the request as it goes out
    bool retried = false;  // it was sent again after a kept connection closed unanswered
    bool finished = false;
};

struct QtHttpClient::Connection {
    ~Connection() {
        if (watch >= 0) ::close(watch);
    }
    std::string server;             // the server it serves (WebTarget::server)
    QTcpSocket* socket = nullptr;   // owned by the client's context until deleted later
    int watch = -1;                 // a second descriptor of the socket (see ServerClosed)
    bool ready = false;             // connected, and for https its certificate accepted
    bool tunnelling = false;        // the web proxy's answer to the tunnel is awaited
    QByteArray tunnelAnswer;        // what has come of it
    QString host;                   // the server's host, which its certificate must name
    bool reused = false;            // it carried an answer before the current request
    // Read straight off the system's socket, not through the toolkit's buffer (plain
    // connections): the toolkit then tells of the end only through a failed read.
    bool unbuffered = false;
    bool ended = false;             // its end is being handled
    std::shared_ptr<Request> request;  // the request it carries; none while kept idle
};

QtHttpClient::QtHttpClient(std::chrono::milliseconds deadline, unsigned long long maxBodyBytes)
    : deadline_(deadline), maxBodyBytes_(maxBodyBytes), context_(std::make_unique<QObject>()) {
    // One timer for every request, set for the oldest running one: a lookup costs no timer of
    // its own.
    deadlineTimer_ = new QTimer(context_.get());
    deadlineTimer_->setSingleShot(true);
    QObject::connect(deadlineTimer_, &QTimer::timeout, context_.get(), [this] { DeadlinePassed(); });
    deliveryTimer_ = new QTimer(context_.get());
    deliveryTimer_->setSingleShot(true);
    QObject::connect(deliveryTimer_, &QTimer::timeout, context_.get(), [this] { RunDeliveries(); });
}

void QtHttpClient::DeadlinePassed() {
    const auto now = std::chrono::steady_clock::now();
    // Delivering takes a request off the list: work on a copy.
    const std::vector<std::shared_ptr<Request>> running = running_;
    for (const auto& r : running)
        if (r->expires <= now) Deliver(r, HttpResult{HttpOutcome::TimedOut, {}});
    if (running_.empty()) return;
    const auto next = std::min_element(running_.begin(), running_.end(), [](const auto& a, const auto& b) {
                          return a->expires < b->expires;
                      })->get()->expires;
    deadlineTimer_->start(std::chrono::ceil<std::chrono::milliseconds>(next - now));
}

QtHttpClient::~QtHttpClient() {
    *alive_ = false;
    // The connections and timers die with the context; nothing is delivered afterwards.
    for (const auto& r : running_) r->connection.reset();
    running_.clear();
    idle_.clear();
    deliveries_.clear();
    if (handingOver_ > 0) {
        // Destroyed by a caller handed an answer from a connection's read: the toolkit is still
        // inside that connection's signal, so the sockets go once it has returned, silent and
        // closed from now on.
        for (QObject* child : context_->children()) {
            child->disconnect();
            if (auto* socket = qobject_cast<QAbstractSocket*>(child)) socket->abort();
        }
        deadlineTimer_->stop();
        deliveryTimer_->stop();
        context_.release()->deleteLater();
        return;
    }
    context_.reset();
}

void QtHttpClient::Start(const std::string& url, unsigned long long maxBodyBytes,
                         std::function<void(const HttpResult&)> done) {
    // Whatever this ends (a bad address, a kept connection found broken) is delivered later.
    const QScopedValueRollback<int> outside(handingOver_, 0);
    auto request = std::make_shared<Request>();
    // Nearly every lookup's address is read straight from its text; any other through the parser.
    if (std::optional<WebTarget> plain = PlainTargetOf(url)) {
        request->address = url;
        request->target = std::move(*plain);
    } else {
        request->url = ParseWebAddress(url);
        if (!IsWebAddress(request->url)) {
            Post(std::move(done), HttpResult{HttpOutcome::Refused, {}});
            return;
        }
        request->target = TargetOf(request->url);
    }
    request->done = std::move(done);
    request->cap = std::min(maxBodyBytes, maxBodyBytes_);
    running_.push_back(request);

    request->expires = std::chrono::steady_clock::now() + deadline_;
    // Requests end in the order they started or earlier: the timer waits for the oldest.
    if (!deadlineTimer_->isActive()) deadlineTimer_->start(deadline_);
    Dispatch(request);
}

const QUrl& QtHttpClient::UrlOf(Request& request) {
    if (request.url.isEmpty()) request.url = ParseWebAddress(request.address);
    return request.url;
}

const QtHttpClient::Route& QtHttpClient::RouteFor(Request& request) {
    // The system is asked once per server until the kept connections are closed.
    const std::string& key = request.target.server;
    if (const auto found = routes_.find(key); found != routes_.end()) return found->second;
    const QUrl& url = UrlOf(request);
    const bool https = request.target.https;

    // The system's proxy settings: a web proxy gets plain requests as full addresses and carries
    // secure ones through a tunnel; other proxies carry the connection.
    Route route;
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    if (!proxies.isEmpty() && proxies.first().type() != QNetworkProxy::DefaultProxy)
        route.proxy = proxies.first();
    const bool webProxy = route.proxy.type() == QNetworkProxy::HttpProxy ||
                          route.proxy.type() == QNetworkProxy::HttpCachingProxy;
    route.plainViaProxy = webProxy && !https;
    route.tunnel = webProxy && https;
    return routes_.emplace(key, route).first->second;
}

void QtHttpClient::Dispatch(const std::shared_ptr<Request>& request) {
    const WebTarget& where = request->target;
    if (where.https && !QSslSocket::supportsSsl()) {
        Deliver(request, HttpResult{HttpOutcome::Failed, {}});
        return;
    }
    const Route& route = RouteFor(*request);

    const QByteArray& target = route.plainViaProxy
                                   ? UrlOf(*request).adjusted(QUrl::RemoveFragment | QUrl::RemoveUserInfo).toEncoded()
                                   : where.path;
    const QByteArray& host = where.hostHeader;
    // Always fetched anew: no cache on the way may answer in the server's place. The connection
    // stays open for the next request (HTTP/1.1's default). Built in one buffer: a lookup costs
    // no string of its own for each part.
    const auto text = [](const QByteArray& bytes) { return std::string_view(bytes.constData(), std::size_t(bytes.size())); };
    std::string& head = request->head;
    head.clear();
    head.reserve(std::size_t(target.size() + host.size()) + 160);
    head.append("GET ").append(text(target)).append(" HTTP/1.1\r\nHost: ").append(text(host));
    head.append("\r\nUser-Agent: ").append(kProgramName);
    head.append("\r\nAccept-Encoding: gzip, deflate\r\nCache-Control: no-cache\r\nPragma: no-cache\r\n");
    if (route.plainViaProxy) head.append(text(ProxyAuthorization(route.proxy)));
    head.append("\r\n");
    request->reader = std::make_unique<HttpAnswerReader>(request->cap, route.plainViaProxy);

    // A kept connection to the same server, unless this is the retry after one of them closed.
    std::shared_ptr<Connection> connection;
    if (!request->retried) {
        for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
            const auto& kept = *it;
            if (kept->server != where.server) continue;
            if (kept->socket->state() == QAbstractSocket::ConnectedState && Unread(kept->socket) == 0)
                connection = kept;
            break;
        }
    }
    if (connection != nullptr) {
        idle_.erase(std::find(idle_.begin(), idle_.end(), connection));
    } else {
        connection = Open(where, route);
    }
    connection->request = request;
    request->connection = connection;
    if (connection->ready) Send(connection->socket, request->head);
}

std::shared_ptr<QtHttpClient::Connection> QtHttpClient::Open(const WebTarget& where, const Route& route) {
    const bool https = where.https;
    auto connection = std::make_shared<Connection>();
    connection->server = where.server;
    QTcpSocket* socket = https ? new QSslSocket(context_.get()) : new QTcpSocket(context_.get());
    connection->socket = socket;
    ++connectionsOpened_;
    // The connection reads no further until this thread has taken the bytes, so a body that
    // never ends costs no more memory than its cap, and closing it stops it at once.
    socket->setReadBufferSize(kHttpReadBufferBytes);
    // A web proxy is spoken to here, by full addresses or to open a tunnel; other proxies carry
    // the connection themselves.
    const bool viaWebProxy = route.plainViaProxy || route.tunnel;
    socket->setProxy(viaWebProxy ? QNetworkProxy(QNetworkProxy::NoProxy) : route.proxy);
    connection->host = where.host;
    connection->tunnelling = route.tunnel;
    QByteArray tunnelRequest;
    if (route.tunnel) {
        const QByteArray target = where.hostText + ":" + QByteArray::number(where.port);
        tunnelRequest = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\nUser-Agent: " + kProgramName +
                        "\r\n" + ProxyAuthorization(route.proxy) + "\r\n";
    }

    const std::weak_ptr<Connection> weak = connection;
    if (https) {
        // The request goes out only over a connection whose certificate was accepted.
        QObject::connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, socket, [this, weak] {
            if (const auto c = weak.lock()) Ready(c);
        });
    }
    QObject::connect(socket, &QTcpSocket::connected, socket, [this, weak, https, tunnelRequest] {
        const auto c = weak.lock();
        if (!c) return;
        // A request goes out in one piece as it is written, never held back for more.
        c->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const int descriptor = static_cast<int>(c->socket->socketDescriptor());
        if (descriptor >= 0 && c->watch < 0) c->watch = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (c->tunnelling)
            Send(c->socket, std::string_view(tunnelRequest.constData(), std::size_t(tunnelRequest.size())));
        else if (!https)
            Ready(c);
    });
    // A plain connection, straight or to a web proxy, is read without the toolkit's buffer, which
    // asks the system how much has come before each read.
    connection->unbuffered = !https && socket->proxy().type() == QNetworkProxy::NoProxy;
    if (connection->unbuffered) {
        // An answer read here is handed over at once (see Post). Told by the signal the toolkit
        // also gives inside a read of the same connection: the caller, handed an answer, may wait
        // for its next one from there (a box, a loop of its own), and readyRead would not come.
        QObject::connect(socket, &QIODevice::channelReadyRead, socket, [this, weak](int channel) {
            if (channel != 0) return;
            const auto c = weak.lock();
            if (!c) return;
            const std::shared_ptr<bool> alive = alive_;
            ++handingOver_;
            Read(c);
            if (*alive) --handingOver_;
        });
    } else {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, weak] {
            if (const auto c = weak.lock()) Read(c);
        });
    }
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, weak] {
        if (const auto c = weak.lock()) Ended(c, ServerClosed(c->watch));
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this, weak](QAbstractSocket::SocketError error) {
        if (const auto c = weak.lock())
            Ended(c, error == QAbstractSocket::RemoteHostClosedError && ServerClosed(c->watch));
    });

    const QString connectHost = viaWebProxy ? route.proxy.hostName() : where.host;
    const quint16 port = viaWebProxy ? route.proxy.port() : where.port;
    if (https && !route.tunnel)
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(connectHost, port);
    else if (connection->unbuffered)
        socket->connectToHost(connectHost, port, QIODevice::ReadWrite | QIODevice::Unbuffered);
    else
        socket->connectToHost(connectHost, port);
    return connection;
}

void QtHttpClient::Ready(const std::shared_ptr<Connection>& connection) {
    connection->ready = true;
    if (connection->request != nullptr) Send(connection->socket, connection->request->head);
}

bool QtHttpClient::ReadTunnelAnswer(const std::shared_ptr<Connection>& connection) {
    connection->tunnelAnswer += connection->socket->read(HttpAnswerReader::kMaxHeaderBytes);
    const qsizetype end = connection->tunnelAnswer.indexOf("\r\n\r\n");
    if (end < 0) return connection->tunnelAnswer.size() < qsizetype(HttpAnswerReader::kMaxHeaderBytes);
    // Only a tunnel the proxy opened, with nothing of the server yet: the server speaks only once
    // the secure connection is asked for.
    const QList<QByteArray> status = connection->tunnelAnswer.left(end).split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/") || status[1].size() != 3 || !status[1].startsWith('2') ||
        end + 4 != connection->tunnelAnswer.size() || connection->socket->bytesAvailable() > 0)
        return false;
    connection->tunnelling = false;
    connection->tunnelAnswer.clear();
    // The certificate must name the server, not the proxy the connection went to.
    auto* secure = static_cast<QSslSocket*>(connection->socket);
    secure->setPeerVerifyName(connection->host);
    secure->startClientEncryption();
    return true;
}

void QtHttpClient::Read(const std::shared_ptr<Connection>& connection) {
    // A kept connection says nothing until asked: anything it sends makes it useless.
    if (connection->request == nullptr) {
        Drop(connection);
        return;
    }
    const std::shared_ptr<Request> request = connection->request;
    if (connection->tunnelling) {
        // A proxy that will not open the tunnel (a 407 among them) has not let the request reach
        // the service.
        if (!ReadTunnelAnswer(connection)) Deliver(request, HttpResult{HttpOutcome::Failed, {}});
        return;
    }
    char buffer[kHttpReadBufferBytes];
    // A connection read straight off the system's socket would keep this loop going for as long
    // as a fast server keeps sending: after a handful of reads the event loop gets its turn (the
    // Cancel button, the deadline, the window), and the system tells again of what is left.
    int reads = 0;
    while (request->connection == connection) {
        if (connection->unbuffered && !connection->ended && reads++ == kReadsPerTurn) break;
        const qint64 n = connection->socket->read(buffer, sizeof buffer);
        if (n < 0 && connection->unbuffered && !connection->ended) {
            Ended(connection, ServerClosed(connection->watch));
            return;
        }
        if (n <= 0) break;
        if (!Answer(request, request->reader->Feed(std::string_view(buffer, static_cast<std::size_t>(n)))))
            return;
        // Less than asked: all that had come is read (the toolkit tells of more).
        if (n < qint64(sizeof buffer)) break;
    }
}

void QtHttpClient::Ended(const std::shared_ptr<Connection>& connection, bool closed) {
    connection->ended = true;
    if (connection->request == nullptr) {
        Drop(connection);
        return;
    }
    // What came before the end is read first (it may end the request, or send it on to another
    // address); then the answer must be whole.
    const std::shared_ptr<Request> request = connection->request;
    Read(connection);
    if (request->finished || request->connection != connection) return;
    // A kept connection the server closed before answering (it may close an idle one at any
    // time): sent once more over a new one. Never once an answer has begun.
    if (connection->reused && !request->reader->Started() && !request->retried) {
        Drop(connection);
        request->retried = true;
        Dispatch(request);
        return;
    }
    Answer(request, request->reader->Ended(closed));
}

bool QtHttpClient::Answer(const std::shared_ptr<Request>& request, HttpReadState state) {
    switch (state) {
    case HttpReadState::Reading:
        return true;
    case HttpReadState::Whole: {
        const std::shared_ptr<Connection> connection = std::exchange(request->connection, nullptr);
        connection->request.reset();
        // Kept for the next request to the same server when the answer leaves it clean.
        if (request->reader->KeepsConnection() && Unread(connection->socket) == 0 &&
            connection->socket->state() == QAbstractSocket::ConnectedState) {
            connection->reused = true;
            idle_.push_back(connection);
            if (idle_.size() > kMaxIdleConnections) Drop(idle_.front());
        } else {
            Drop(connection);
        }
        Deliver(request, HttpResult{HttpOutcome::Ok, request->reader->TakeBody()});
        return false;
    }
    case HttpReadState::TooLarge:
        Deliver(request, HttpResult{HttpOutcome::TooLarge, {}});
        return false;
    case HttpReadState::Broken:
        Deliver(request, HttpResult{HttpOutcome::Failed, {}});
        return false;
    case HttpReadState::Redirect:
        break;
    }
    // Redirects are followed, but only to web addresses, never from https down to http, and not
    // round and round.
    const QUrl next = UrlOf(*request).resolved(
        QUrl::fromEncoded(QByteArray::fromStdString(request->reader->Location()), QUrl::TolerantMode));
    if (++request->redirects > kMaxRedirects || !IsWebAddress(next) || (request->target.https && !IsHttps(next))) {
        Deliver(request, HttpResult{HttpOutcome::Failed, {}});
        return false;
    }
    // The redirect's own body is not read: its connection goes.
    Drop(std::exchange(request->connection, nullptr));
    request->url = next;
    request->target = TargetOf(next);
    request->retried = false;
    Dispatch(request);
    return false;
}

void QtHttpClient::Drop(std::shared_ptr<Connection> connection) {
    // Taken by value: the pointer passed may be one that this clears.
    if (connection == nullptr || connection->socket == nullptr) return;
    idle_.erase(std::remove(idle_.begin(), idle_.end(), connection), idle_.end());
    if (connection->request != nullptr) {
        if (connection->request->connection == connection) connection->request->connection.reset();
        connection->request.reset();
    }
    // Our second descriptor goes first, so that closing the socket ends the connection.
    if (connection->watch >= 0) ::close(std::exchange(connection->watch, -1));
    QTcpSocket* socket = std::exchange(connection->socket, nullptr);
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

void QtHttpClient::Deliver(const std::shared_ptr<Request>& request, HttpResult result) {
    if (request->finished) return;
    request->finished = true;
    // Nothing more of it is downloaded.
    Drop(request->connection);
    request->reader.reset();
    running_.erase(std::remove(running_.begin(), running_.end(), request), running_.end());
    Post(std::move(request->done), std::move(result));
}

void QtHttpClient::Post(std::function<void(const HttpResult&)> done, HttpResult result) {
    // An answer read off a plain connection is handed over from that read, the event loop's own
    // call, unless earlier ones still wait: a lookup then costs no further turn of the loop.
    if (handingOver_ > 0 && deliveries_.empty()) {
        done(result);
        return;
    }
    // Else on the event loop's next turn, by a timer of no delay: unlike a posted call, it costs
    // no wake-up of the loop.
    deliveries_.emplace_back(std::move(done), std::move(result));
    if (!deliveryTimer_->isActive()) deliveryTimer_->start(0);
}

void QtHttpClient::RunDeliveries() {
    // A done may start or end requests, whose deliveries wait for the next turn.
    const auto deliveries = std::exchange(deliveries_, {});
    for (const auto& [done, result] : deliveries) done(result);
}

void QtHttpClient::Cancel() {
    const QScopedValueRollback<int> outside(handingOver_, 0);
    // Delivering takes a request off the list: work on a copy.
    const std::vector<std::shared_ptr<Request>> running = running_;
    for (const auto& r : running) Deliver(r, HttpResult{HttpOutcome::Cancelled, {}});
}

void QtHttpClient::CloseIdleConnections() {
    while (!idle_.empty()) Drop(idle_.front());
    routes_.clear();
}

std::optional<std::string> QtHttpClient::Get(const std::string& url) {
    QEventLoop loop;
    bool answered = false;
    std::optional<std::string> body;
    Start(url, [&](const HttpResult& result) {
        answered = true;
        if (result.outcome == HttpOutcome::Ok) body = result.body;
        loop.quit();
    });
    while (!answered) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return body;
}

}  // namespace velmora
