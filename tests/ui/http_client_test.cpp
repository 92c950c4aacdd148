// The HTTP layer against a real server on 127.0.0.1: answers, refusals, the deadline, the size
// cap, the web proxy and Cancel.
#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

#include "platform/qt/QtHttpClient.h"
#include "tests/support/Gzip.h"
#include "tests/ui/local_http_server.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::LocalHttpServer;
using test::GzipText;
using test::WaitFor;

// Starts a request and waits for its one answer.
HttpResult Fetch(HttpClient& http, const std::string& url) {
    std::optional<HttpResult> result;
    int answers = 0;
    http.Start(url, [&](const HttpResult& r) {
        result = r;
        ++answers;
    });
    EXPECT_FALSE(result.has_value());  // never answered inside Start
    EXPECT_TRUE(WaitFor([&] { return result.has_value(); }));
    WaitFor([] { return false; }, 50);  // a second answer would arrive meanwhile
    EXPECT_EQ(answers, 1);
    return result.value_or(HttpResult{});
}

TEST(QtHttpClient, AnswersAndRefusals) {
    LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    const std::string bytes("a\tb\r\n\0\xE9", 7);
    server.Set("/reg?c=01A%202%26B", bytes);
    server.Set("/list", "<h1>HTTP 404 - Object not found</h1>", 404);
    QtHttpClient http;

    HttpResult r = Fetch(http, server.Base() + "/reg?c=01A%202%26B");
    EXPECT_EQ(r.outcome, HttpOutcome::Ok);
    EXPECT_EQ(r.body, bytes);

    // An error page is an answer: its body is read like any other.
    r = Fetch(http, server.Base() + "/list");
    EXPECT_EQ(r.outcome, HttpOutcome::Ok);
    EXPECT_EQ(r.body, "<h1>HTTP 404 - Object not found</h1>");

    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "http:///x", "relative/path", ""}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Fetch(http, url).outcome, HttpOutcome::Refused);
    }
    EXPECT_EQ(server.requests.size(), 2u);

    const std::string base = server.Base();
    server.Close();
    EXPECT_EQ(Fetch(http, base + "/reg").outcome, HttpOutcome::Failed);
    EXPECT_FALSE(http.Get(base + "/reg").has_value());
}

TEST(QtHttpClient, DeadlineAndSizeCap) {
    LocalHttpServer server;
    server.Set("/slow", LocalHttpServer::Answer{200, "", true});
    server.Set("/big", std::string(4096, 'x'));
    server.Set("/big-unannounced", LocalHttpServer::Answer{200, std::string(4096, 'x'), false, true});
    server.Set("/fits", std::string(1024, 'x'));
    QtHttpClient quick(300ms, 1024);
    // The size checks get the full deadline, so a busy machine cannot turn them into time-outs.
    QtHttpClient http(30s, 1024);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Fetch(quick, server.Base() + "/slow").outcome, HttpOutcome::TimedOut);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(Fetch(http, server.Base() + "/big").outcome, HttpOutcome::TooLarge);
    EXPECT_EQ(Fetch(http, server.Base() + "/big-unannounced").outcome, HttpOutcome::TooLarge);
    const HttpResult fits = Fetch(http, server.Base() + "/fits");
    EXPECT_EQ(fits.outcome, HttpOutcome::Ok);
    EXPECT_EQ(fits.body.size(), 1024u);
}

// The process's resident memory in bytes.
unsigned long long ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024ULL;
    }
    return 0;
}

// A gzip body of size zeros, whole.
std::string GzipBytes(unsigned long long size) {
    test::GzipOfZeros make(size);
    std::string bytes;
    for (std::string piece = make(); !piece.empty(); piece = make()) bytes += piece;
    return bytes;
}

// Only a reply that came whole is an answer. One that ended in a transport or protocol error (the
// connection closed before the announced length or inside a chunk, a redirect refused or going
// round, a body that does not inflate to its end) never reached the service, whatever its status;
// a whole error page still is an answer. Answers that come a few bytes at a time read the same.
TEST(QtHttpClient, ReplyCutShortOrSentAwayIsNoAnswer) {
    using Answer = LocalHttpServer::Answer;
    const std::string reply = "i\t000000AB\tAnn\tSmith\tS1\r\n" + std::string(3000, ' ');
    const std::string errorPage = "<h1>HTTP 404 - Object not found</h1>" + std::string(3000, ' ');
    const std::string gzip = "Content-Encoding: gzip";
    const std::string zeros = GzipBytes(100000);
    struct Case {
        const char* target;
        Answer answer;
        HttpOutcome outcome;
        std::string body;  // with Ok
    };
    const Case cases[] = {
        {"/cut", Answer{.body = reply, .cutAt = 1500}, HttpOutcome::Failed, {}},
        {"/cut-error-page",
         Answer{.status = 404, .body = errorPage, .cutAt = 1500},
         HttpOutcome::Failed,
         {}},
        {"/cut-in-chunk",
         Answer{.body = reply, .chunked = true, .cutAt = 1500},
         HttpOutcome::Failed,
         {}},
        {"/cut-between-chunks",
         Answer{.body = reply, .chunked = true, .cutAt = 1006},
         HttpOutcome::Failed,
         {}},
        {"/to-file",
         Answer{.status = 302, .headers = {"Location: file:///etc/hostname"}},
         HttpOutcome::Failed,
         {}},
        {"/loop", Answer{.status = 302, .headers = {"Location: /loop"}}, HttpOutcome::Failed, {}},
        {"/not-gzip", Answer{.body = reply, .headers = {gzip}}, HttpOutcome::Failed, {}},
        {"/gzip-short",
         Answer{.body = zeros.substr(0, zeros.size() - 8), .headers = {gzip}},
         HttpOutcome::Failed,
         {}},
        {"/cut-in-pieces",
         Answer{.body = reply, .chunked = true, .cutAt = 1500, .pieceBytes = 3},
         HttpOutcome::Failed,
         {}},
        {"/whole", Answer{.body = reply}, HttpOutcome::Ok, reply},
        {"/whole-chunked", Answer{.body = reply, .chunked = true}, HttpOutcome::Ok, reply},
        {"/error-page", Answer{.status = 404, .body = errorPage}, HttpOutcome::Ok, errorPage},
        {"/server-error", Answer{.status = 500, .body = "down", .chunked = true}, HttpOutcome::Ok,
         "down"},
        {"/moved", Answer{.status = 302, .headers = {"Location: /whole"}}, HttpOutcome::Ok, reply},
        {"/gzip", Answer{.headers = {gzip}, .stream = test::GzipOfZeros(100000)}, HttpOutcome::Ok,
         std::string(100000, '\0')},
        {"/in-pieces", Answer{.body = reply, .chunked = true, .pieceBytes = 3}, HttpOutcome::Ok,
         reply},
        {"/gzip-in-pieces", Answer{.body = zeros, .headers = {gzip}, .pieceBytes = 3},
         HttpOutcome::Ok, std::string(100000, '\0')},
    };
    LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    for (const Case& c : cases) server.Set(c.target, c.answer);
    QtHttpClient http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const HttpResult r = Fetch(http, server.Base() + c.target);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.body, c.body);
        // The waiting form says the same.
        const std::optional<std::string> body = http.Get(server.Base() + c.target);
        EXPECT_EQ(body.has_value(), c.outcome == HttpOutcome::Ok);
    }
}

// The cap counts the body as it inflates and ends the request as soon as it is passed: a small
// gzip reply that inflates to 64 GB is given up once the cap is passed, having read little more
// than the cap's share of the wire, and is never held in memory.
TEST(QtHttpClient, CapCountsTheInflatedBody) {
    using Answer = LocalHttpServer::Answer;
    const std::string gzip = "Content-Encoding: gzip";
    LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    server.Set("/huge", Answer{.headers = {gzip}, .stream = test::GzipOfZeros(64ULL << 30)});
    server.Set("/over", Answer{.headers = {gzip}, .stream = test::GzipOfZeros(1025)});
    server.Set("/fits", Answer{.headers = {gzip}, .stream = test::GzipOfZeros(1024)});

    QtHttpClient small(30s, 1024);
    EXPECT_EQ(Fetch(small, server.Base() + "/over").outcome, HttpOutcome::TooLarge);
    const HttpResult fits = Fetch(small, server.Base() + "/fits");
    EXPECT_EQ(fits.outcome, HttpOutcome::Ok);
    EXPECT_EQ(fits.body, std::string(1024, '\0'));

    QtHttpClient http;
    for (unsigned long long cap : {kMaxWebReplyBytes, kMaxSchoolListBytes}) {
        SCOPED_TRACE(cap);
        const unsigned long long before = ResidentBytes();
        server.streamedBytes = 0;
        std::optional<HttpResult> result;
        http.Start(server.Base() + "/huge", cap, [&](const HttpResult& r) { result = r; });
        ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, 120000));
        EXPECT_EQ(result->outcome, HttpOutcome::TooLarge);
        // The cap's share of the wire (about 1/160 of it) and what the connection's buffers hold,
        // far from the 430 MB of the whole body.
        EXPECT_LT(server.streamedBytes, cap / 100 + 48ULL * 1024 * 1024);
        // Far from the 64 GB body: the body taken grows by doubling up to its cap, and freed blocks
        // may stay with the allocator a while.
        EXPECT_LT(ResidentBytes(), before + 4 * cap + 64ULL * 1024 * 1024);
    }
}

// Sets http_proxy (or another variable of the proxy settings) for the life of the guard.
class HttpProxySetting {
public:
    explicit HttpProxySetting(const std::string& url, const char* name = "http_proxy") : name_(name) {
        qputenv(name_, url.c_str());
    }
    ~HttpProxySetting() { qunsetenv(name_); }
    HttpProxySetting(const HttpProxySetting&) = delete;
    HttpProxySetting& operator=(const HttpProxySetting&) = delete;

private:
    const char* name_;
};

// A plain request goes to the system's web proxy as a full address, with the user and password
// the settings give for it. A proxy that refuses to carry it (407) has not let the request reach
// the service: that is no answer, unlike the service's own error page.
TEST(QtHttpClient, PlainRequestGoesThroughTheWebProxy) {
    LocalHttpServer proxy;
    ASSERT_TRUE(proxy.listening());
    proxy.proxyCredentials = "alice:s:cret";
    const std::string address = "http://registration.invalid/reg?c=01A";
    proxy.Set(address, "i\t01A\tAnn\tSmith\tS1\r\n");
    proxy.Set("http://registration.invalid/missing", "<h1>HTTP 404 - Object not found</h1>", 404);
    const std::string port = std::to_string(QUrl(QString::fromStdString(proxy.Base())).port());
    {
        HttpProxySetting setting("http://127.0.0.1:" + port);
        const QList<QNetworkProxy> system = QNetworkProxyFactory::systemProxyForQuery(
            QNetworkProxyQuery(QUrl(QString::fromStdString(address))));
        if (system.isEmpty() || system.first().type() != QNetworkProxy::HttpProxy)
            GTEST_SKIP() << "this system's proxy settings do not come from the environment";
    }
    struct Case {
        const char* proxyUrl;  // with the proxy's port after it
        const char* target;
        HttpOutcome outcome;
        std::string body;  // with Ok
    };
    const Case cases[] = {
        {"http://alice:s%3Acret@127.0.0.1:", "/reg?c=01A", HttpOutcome::Ok,
         "i\t01A\tAnn\tSmith\tS1\r\n"},
        {"http://alice:s%3Acret@127.0.0.1:", "/missing", HttpOutcome::Ok,
         "<h1>HTTP 404 - Object not found</h1>"},
        {"http://127.0.0.1:", "/reg?c=01A", HttpOutcome::Failed, {}},
        {"http://alice:wrong@127.0.0.1:", "/reg?c=01A", HttpOutcome::Failed, {}},
    };
    QtHttpClient http;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.proxyUrl) + " " + c.target);
        HttpProxySetting setting(c.proxyUrl + port);
        // The proxy settings are asked once per server until the kept connections go (a sync
        // asks anew as it starts).
        http.CloseIdleConnections();
        proxy.requests.clear();
        const HttpResult r = Fetch(http, "http://registration.invalid" + std::string(c.target));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(proxy.requests,
                  std::vector<std::string>{"http://registration.invalid" + std::string(c.target)});
    }
}

// The tests' own certificate (trusted by nobody), which names 127.0.0.1.
QSslCertificate TestCertificate() {
    QFile file(QStringLiteral(VELMORA_TEST_DATA "/websync/untrusted.crt"));
    return file.open(QIODevice::ReadOnly) ? QSslCertificate(&file) : QSslCertificate();
}

// An https server on 127.0.0.1 with the tests' own certificate: answers each request with the
// bytes that answer(target) gives, then closes.
class TlsServer {
public:
    explicit TlsServer(std::function<std::string(const std::string&)> answer) : answer_(std::move(answer)) {
        QFile key(QStringLiteral(VELMORA_TEST_DATA "/websync/untrusted.key"));
        if (!key.open(QIODevice::ReadOnly)) return;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(TestCertificate());
        config.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        server_.setSslConfiguration(config);
        if (!server_.listen(QHostAddress::LocalHost)) return;
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
                    ++served;
                    socket->write(QByteArray::fromStdString(answer_(first.size() >= 2 ? first[1].toStdString() : "")));
                    socket->disconnectFromHost();
                });
            }
        });
    }
    bool listening() const { return server_.isListening(); }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(server_.serverPort()); }
    int served = 0;

private:
    std::function<std::string(const std::string&)> answer_;
    QSslServer server_;
};

// The tests' certificate trusted for the life of the guard, as a real service's would be.
struct TrustTestCertificate {
    QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    TrustTestCertificate() {
        QSslConfiguration trusting = saved;
        trusting.addCaCertificate(TestCertificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustTestCertificate() { QSslConfiguration::setDefaultConfiguration(saved); }
};

TEST(QtHttpClient, CertificateIsChecked) {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    TlsServer server([](const std::string&) {
        return "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    });
    ASSERT_TRUE(server.listening());
    QtHttpClient http;
    EXPECT_EQ(Fetch(http, server.Base() + "/reg").outcome, HttpOutcome::Failed);
    EXPECT_EQ(server.served, 0);
}

// A secure lookup is never sent on in clear text: a redirect from https to http is refused
// before anything goes to the plain address, while one to another https address is followed.
TEST(QtHttpClient, SecureRedirectNeverGoesDownToPlain) {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    TrustTestCertificate trust;

    LocalHttpServer plain;
    ASSERT_TRUE(plain.listening());
    plain.Set("/reg", "i\t000000AB\tEve\tEvil\t666\r\n");
    std::string secureBase;
    TlsServer secure([&](const std::string& target) -> std::string {
        const auto redirect = [](const std::string& to) {
            return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
        };
        if (target == "/down") return redirect(plain.Base() + "/reg");
        if (target == "/across") return redirect(secureBase + "/reg");
        return "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecure";
    });
    ASSERT_TRUE(secure.listening());
    secureBase = secure.Base();

    QtHttpClient http;
    const HttpResult across = Fetch(http, secure.Base() + "/across");
    EXPECT_EQ(across.outcome, HttpOutcome::Ok);
    EXPECT_EQ(across.body, "secure");
    EXPECT_EQ(Fetch(http, secure.Base() + "/down").outcome, HttpOutcome::Failed);
    EXPECT_TRUE(plain.requests.empty());
}

// A secure request goes through a tunnel the web proxy opens, with the user and password the
// settings give for the proxy, sent with the tunnel's request: a proxy that asks for them closes
// its connection with its refusal. The certificate checked is the server's own.
TEST(QtHttpClient, SecureRequestGoesThroughTheWebProxysTunnel) {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    TrustTestCertificate trust;
    TlsServer secure([](const std::string&) { return std::string("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecure"); });
    ASSERT_TRUE(secure.listening());
    LocalHttpServer proxy;
    ASSERT_TRUE(proxy.listening());
    proxy.proxyCredentials = "alice:s:cret";
    proxy.tunnelPort = static_cast<quint16>(QUrl(QString::fromStdString(secure.Base())).port());
    const std::string port = std::to_string(QUrl(QString::fromStdString(proxy.Base())).port());
    const std::string address = secure.Base() + "/reg";
    {
        HttpProxySetting setting("http://127.0.0.1:" + port, "https_proxy");
        const QList<QNetworkProxy> system =
            QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(QString::fromStdString(address))));
        if (system.isEmpty() || system.first().type() != QNetworkProxy::HttpProxy)
            GTEST_SKIP() << "this system's proxy settings do not come from the environment";
    }
    struct Case {
        const char* proxyUrl;  // with the proxy's port after it
        HttpOutcome outcome;
        int served;  // requests the server answered so far
    };
    const Case cases[] = {
        {"http://alice:s%3Acret@127.0.0.1:", HttpOutcome::Ok, 1},
        {"http://127.0.0.1:", HttpOutcome::Failed, 1},
        {"http://alice:wrong@127.0.0.1:", HttpOutcome::Failed, 1},
    };
    QtHttpClient http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proxyUrl);
        HttpProxySetting setting(c.proxyUrl + port, "https_proxy");
        http.CloseIdleConnections();
        proxy.requests.clear();
        const HttpResult r = Fetch(http, address);
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.outcome == HttpOutcome::Ok) EXPECT_EQ(r.body, "secure");
        EXPECT_EQ(proxy.requests, std::vector<std::string>{"127.0.0.1:" + std::to_string(proxy.tunnelPort)});
        EXPECT_EQ(secure.served, c.served);
    }
}

TEST(QtHttpClient, CancelEndsARunningRequestWhileEventsGoOn) {
    LocalHttpServer server;
    server.Set("/slow", LocalHttpServer::Answer{200, "", true});
    QtHttpClient http;
    std::optional<HttpResult> result;
    http.Start(server.Base() + "/slow", [&](const HttpResult& r) { result = r; });
    ASSERT_TRUE(WaitFor([&] { return !server.requests.empty(); }));

    // The event loop keeps running while the request waits: a timer (as a click would) cancels.
    QTimer::singleShot(20, [&http] { http.Cancel(); });
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result->outcome, HttpOutcome::Cancelled);

    // A client destroyed with a request running answers nobody.
    bool answered = false;
    {
        QtHttpClient gone;
        gone.Start(server.Base() + "/slow", [&](const HttpResult&) { answered = true; });
        WaitFor([&] { return server.requests.size() >= 2; });
    }
    WaitFor([] { return false; }, 100);
    EXPECT_FALSE(answered);
}

// A listening socket on 127.0.0.1 at a free port (port stays 0 when none could be had).
int Listen(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listener, 16) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    return listener;
}

// A server on its own thread, as a hostile registration server would be: "/endless" answers
// with a chunked body that never ends, sent as fast as the connection takes it, and "/drip"
// with one that never ends either but comes a little at a time; any other target gets a short
// answer at once. It counts the bytes of the endless bodies it managed to send and tells when
// the client has closed such a connection.
class EndlessBodyServer {
public:
    EndlessBodyServer() {
        listener_ = Listen(port_);
        if (port_ == 0) return;
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~EndlessBodyServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (acceptor_.joinable()) acceptor_.join();
        for (std::thread& t : connections_) t.join();
    }
    bool listening() const { return port_ != 0; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::atomic<unsigned long long> endlessBytesSent{0};
    std::atomic<int> endlessStarted{0};
    std::atomic<int> endlessClosed{0};  // endless answers the client ended by closing

private:
    void AcceptLoop() {
        while (!stopping_) {
            const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) return;
            connections_.emplace_back([this, socket] { Serve(socket); });
        }
    }

    bool Send(int socket, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    void Serve(int socket) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(socket);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        const std::size_t start = request.find(' ') + 1;
        const std::string target = request.substr(start, request.find(' ', start) - start);
        if (target != "/endless" && target != "/drip") {
            Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            ::close(socket);
            return;
        }
        ++endlessStarted;
        const bool drip = target == "/drip";
        const std::string chunk = drip ? "400\r\n" + std::string(0x400, 'x') + "\r\n"
                                       : "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        bool open = Send(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n");
        while (open && !stopping_) {
            open = Send(socket, chunk);
            if (open) endlessBytesSent += chunk.size();
            if (drip) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!open) ++endlessClosed;
        ::close(socket);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // touched by the acceptor only, joined at the end
};

// An endless body is given up at once, whatever ends it (its size, the deadline, a Cancel):
// the connection is closed, memory stays bounded, and the next request is served at once.
TEST(QtHttpClient, EndlessBodyIsAbandonedAtOnce) {
    enum class End { Size, Deadline, Cancel };
    for (End end : {End::Size, End::Deadline, End::Cancel}) {
        SCOPED_TRACE(static_cast<int>(end));
        EndlessBodyServer server;
        ASSERT_TRUE(server.listening());
        QtHttpClient http(end == End::Deadline ? 500ms : 30s);
        const unsigned long long before = ResidentBytes();

        // The cap is never reached before the deadline (the body comes slowly) or the Cancel
        // (made once 4 MB are sent), except when it is what ends the request.
        const unsigned long long cap = end == End::Size ? kMaxWebReplyBytes : kMaxSchoolListBytes;
        std::optional<HttpResult> result;
        http.Start(server.Base() + (end == End::Deadline ? "/drip" : "/endless"), cap,
                   [&](const HttpResult& r) { result = r; });
        if (end == End::Cancel) {
            ASSERT_TRUE(WaitFor([&] { return server.endlessBytesSent > 4 * 1024 * 1024; }));
            http.Cancel();
        }
        ASSERT_TRUE(WaitFor([&] { return result.has_value(); }));
        EXPECT_EQ(result->outcome, end == End::Size       ? HttpOutcome::TooLarge
                                   : end == End::Deadline ? HttpOutcome::TimedOut
                                                          : HttpOutcome::Cancelled);

        // Nothing goes on downloading: the server sees its connection closed before it could
        // push another 256 MB into the client.
        const unsigned long long sentAtResult = server.endlessBytesSent;
        EXPECT_TRUE(WaitFor([&] {
            return server.endlessClosed == 1 || server.endlessBytesSent > sentAtResult + 256ULL * 1024 * 1024;
        }, 60000));
        EXPECT_EQ(server.endlessClosed, 1);
        EXPECT_LT(ResidentBytes(), before + 64ULL * 1024 * 1024);

        // The next request does not wait behind the abandoned one (Fetch's watchdog).
        const HttpResult next = Fetch(http, server.Base() + "/ok");
        EXPECT_EQ(next.outcome, HttpOutcome::Ok);
        EXPECT_EQ(next.body, "ok");
    }
}

// Many lookups of one sync go over one connection, each answer read whole before the next
// request; an answer that tells the connection to close, a redirect or closing the kept
// connections leads to a new one.
TEST(QtHttpClient, KeptConnectionCarriesManyLookups) {
    using Answer = LocalHttpServer::Answer;
    LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    server.keepAlive = true;
    server.Set("/length", "i\t000000AB\tAnn\tSmith\tS1\r\n");
    server.Set("/chunked", Answer{.body = std::string(2500, 'c'), .chunked = true});
    server.Set("/empty", "");
    server.Set("/closing", Answer{.body = "last", .headers = {"Connection: close"}});
    QtHttpClient http;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const char* target = i % 3 == 0 ? "/length" : i % 3 == 1 ? "/chunked" : "/empty";
        const std::optional<std::string> body = http.Get(server.Base() + target);
        ASSERT_TRUE(body.has_value());
        EXPECT_EQ(body->size(), i % 3 == 0 ? 25u : i % 3 == 1 ? 2500u : 0u);
    }
    EXPECT_EQ(server.requests.size(), 100u);
    EXPECT_EQ(server.connections, 1);
    EXPECT_EQ(http.ConnectionsOpened(), 1);

    EXPECT_EQ(Fetch(http, server.Base() + "/closing").body, "last");
    EXPECT_EQ(Fetch(http, server.Base() + "/length").outcome, HttpOutcome::Ok);
    EXPECT_EQ(server.connections, 2);
    http.CloseIdleConnections();
    EXPECT_EQ(Fetch(http, server.Base() + "/length").outcome, HttpOutcome::Ok);
    EXPECT_EQ(server.connections, 3);
}

// An answer is handed over from the read of its connection. The caller may start the next
// lookup from there, or wait there (a box, a loop of its own) for another answer of the same
// connection, or destroy the client.
TEST(QtHttpClient, CallerHandedAnAnswerMayWaitOrGoOnFromThere) {
    LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    server.keepAlive = true;
    server.Set("/a", "first");
    server.Set("/b", "second");

    // Lookups one after the other, each started by the last one's done, then a wait inside a
    // done for a lookup that goes over the connection just handed back.
    QtHttpClient http;
    std::vector<std::string> bodies;
    std::optional<std::string> waited;
    bool finished = false;
    std::function<void()> next = [&] {
        http.Start(server.Base() + (bodies.size() % 2 == 0 ? "/a" : "/b"), [&](const HttpResult& result) {
            bodies.push_back(result.body);
            if (bodies.size() < 20) {
                next();
                return;
            }
            waited = http.Get(server.Base() + "/b");
            finished = true;
        });
    };
    next();
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    ASSERT_EQ(bodies.size(), 20u);
    for (std::size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(bodies[i], i % 2 == 0 ? "first" : "second");
    EXPECT_EQ(waited, "second");
    EXPECT_EQ(http.ConnectionsOpened(), 1);
    EXPECT_EQ(server.connections, 1);

    // A done that destroys the client.
    auto owned = std::make_unique<QtHttpClient>();
    int answers = 0;
    owned->Start(server.Base() + "/a", [&](const HttpResult& result) {
        ++answers;
        EXPECT_EQ(result.body, "first");
        owned.reset();
    });
    ASSERT_TRUE(WaitFor([&] { return owned == nullptr; }));
    WaitFor([] { return false; }, 50);  // the connection's read returns, and its socket goes
    EXPECT_EQ(answers, 1);
}

// A server may close a kept connection at any time. A request it closed unanswered is sent once
// more over a new connection; one whose answer had begun is not sent again.
TEST(QtHttpClient, KeptConnectionClosedUnansweredIsRetriedOnce) {
    using Answer = LocalHttpServer::Answer;
    LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    server.keepAlive = true;
    server.answersPerConnection = 1;
    server.Set("/a", "first");
    server.Set("/b", "second");
    server.Set("/cut", Answer{.body = std::string(3000, 'x'), .cutAt = 1000});
    QtHttpClient http;
    EXPECT_EQ(Fetch(http, server.Base() + "/a").body, "first");
    const HttpResult b = Fetch(http, server.Base() + "/b");
    EXPECT_EQ(b.outcome, HttpOutcome::Ok);
    EXPECT_EQ(b.body, "second");
    EXPECT_EQ(server.requests, (std::vector<std::string>{"/a", "/b", "/b"}));
    EXPECT_EQ(server.connections, 2);

    // Each connection now answers as often as it likes; the cut answer comes over the kept one.
    server.answersPerConnection = 0;
    server.requests.clear();
    EXPECT_EQ(Fetch(http, server.Base() + "/a").outcome, HttpOutcome::Ok);
    EXPECT_EQ(Fetch(http, server.Base() + "/cut").outcome, HttpOutcome::Failed);
    EXPECT_EQ(server.requests, (std::vector<std::string>{"/a", "/cut"}));
}

// A server closes a kept connection that stays idle a moment after its answer. The next lookup is
// answered all the same, whether the client sends it before it has read the close or after.
TEST(QtHttpClient, KeptConnectionTheServerClosedWhileIdleStillAnswers) {
    LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    server.keepAlive = true;
    // Longer than Fetch waits after an answer, so that the close comes while the client is idle.
    server.closeIdleAfterMs = 300;
    server.Set("/a", "first");
    server.Set("/b", "second");
    QtHttpClient http;

    // Asked the moment the server closes: the client has not read the close yet.
    std::optional<HttpResult> b;
    bool asked = false;
    server.onIdleClosed = [&] {
        if (std::exchange(asked, true)) return;
        http.Start(server.Base() + "/b", [&](const HttpResult& r) { b = r; });
    };
    EXPECT_EQ(Fetch(http, server.Base() + "/a").body, "first");
    ASSERT_TRUE(WaitFor([&] { return b.has_value(); }));
    EXPECT_EQ(b->outcome, HttpOutcome::Ok);
    EXPECT_EQ(b->body, "second");
    EXPECT_EQ(server.connections, 2);

    // Asked once the event loop has had time to read the close.
    EXPECT_EQ(Fetch(http, server.Base() + "/a").body, "first");
    ASSERT_TRUE(WaitFor([&] { return server.idleClosed == 2; }));
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(Fetch(http, server.Base() + "/b").body, "second");
    EXPECT_EQ(server.connections, 3);
}

// A server on its own thread that answers each connection's first request by a script working on
// the raw socket, so that it can end the connection with a reset, write in separate pieces, or
// never stop.
class ScriptedServer {
public:
    using Script = std::function<void(int socket)>;
    explicit ScriptedServer(Script script) : script_(std::move(script)) {
        listener_ = Listen(port_);
        if (port_ == 0) return;
        acceptor_ = std::thread([this] {
            while (true) {
                const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (socket < 0) return;
                const int on = 1;
                ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                std::string request;
                char buffer[4096];
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
                    if (n <= 0) break;
                    request.append(buffer, static_cast<std::size_t>(n));
                }
                script_(socket);
            }
        });
    }
    ~ScriptedServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (acceptor_.joinable()) acceptor_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool listening() const { return port_ != 0; }

    static bool Send(int socket, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Sends a piece and waits until the client has surely read it on its own.
    static void SendAlone(int socket, std::string_view bytes) {
        Send(socket, bytes);
        std::this_thread::sleep_for(100ms);
    }
    // Ends the connection as a server that closes it.
    static void Close(int socket) {
        ::shutdown(socket, SHUT_WR);
        char buffer[256];
        while (::recv(socket, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(socket);
    }
    // Ends the connection with a reset, as a server or a middle box that fails.
    static void Reset(int socket) {
        const linger abort{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(socket);
    }

private:
    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
};

// An answer without a length runs up to the end of its connection: it is whole only when the
// server closed the connection. A reset may have cut it anywhere, even between its lines.
TEST(QtHttpClient, NoLengthAnswerCountsOnlyWhenClosed) {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    const std::string reply = "i\t000000AB\tAnn\tSmith\tS12\r\n";
    struct Case {
        const char* how;
        std::string bytes;
        bool reset;
        HttpOutcome outcome;
    };
    const Case cases[] = {
        {"whole, closed", head + reply, false, HttpOutcome::Ok},
        {"whole, reset", head + reply, true, HttpOutcome::Failed},
        {"cut in a field, reset", head + reply.substr(0, 20), true, HttpOutcome::Failed},
        {"after the status line, reset", "HTTP/1.0 200 OK\r\n", true, HttpOutcome::Failed},
        {"after the status line, closed", "HTTP/1.0 200 OK\r\n", false, HttpOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ScriptedServer server([&c](int socket) {
            ScriptedServer::SendAlone(socket, c.bytes);
            c.reset ? ScriptedServer::Reset(socket) : ScriptedServer::Close(socket);
        });
        ASSERT_TRUE(server.listening());
        QtHttpClient http;
        const HttpResult r = Fetch(http, server.Base() + "/reg");
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.outcome == HttpOutcome::Ok) EXPECT_EQ(r.body, reply);
    }
}

// A gzip body must end where its framing ends: further gzip members are part of it, anything
// else breaks it. Either way the verdict does not depend on how the bytes arrive.
TEST(QtHttpClient, GzipBodyReadsTheSameInOneOrTwoWrites) {
    const std::string first = GzipText("i\t000000AB\tAnn\tSmith\tS12\r\n");
    struct Case {
        const char* how;
        std::string after;  // what follows the first member
        HttpOutcome outcome;
        std::string body;
    };
    const Case cases[] = {
        {"a further member", GzipText("i\t000000AB\tBob\tJones\tS2\r\n"), HttpOutcome::Ok,
         "i\t000000AB\tAnn\tSmith\tS12\r\ni\t000000AB\tBob\tJones\tS2\r\n"},
        {"plain bytes", "i\t000000AB\tEve\tEvil\t666\r\n", HttpOutcome::Failed, {}},
        {"a member's first byte, then plain bytes", "\x1f" "Eve Evil 666", HttpOutcome::Failed, {}},
    };
    for (const Case& c : cases) {
        for (const bool twoWrites : {false, true}) {
            SCOPED_TRACE(std::string(c.how) + (twoWrites ? ", two writes" : ", one write"));
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                                     std::to_string(first.size() + c.after.size()) + "\r\n\r\n";
            ScriptedServer server([&](int socket) {
                if (twoWrites) {
                    ScriptedServer::SendAlone(socket, head + first);
                    ScriptedServer::SendAlone(socket, c.after);
                } else {
                    ScriptedServer::SendAlone(socket, head + first + c.after);
                }
                ScriptedServer::Close(socket);
            });
            ASSERT_TRUE(server.listening());
            QtHttpClient http;
            const HttpResult r = Fetch(http, server.Base() + "/reg");
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_EQ(r.body, c.body);
        }
    }
}

// Interim answers count toward the limit on an answer's head: an endless run of them ends the
// request as failed, not as timed out at the deadline.
TEST(QtHttpClient, EndlessInterimAnswersEndTheRequest) {
    std::atomic<bool> stop{false};
    ScriptedServer server([&stop](int socket) {
        while (!stop && ScriptedServer::Send(socket, "HTTP/1.1 100 Continue\r\n\r\n")) {
        }
        ::close(socket);
    });
    ASSERT_TRUE(server.listening());
    QtHttpClient http;
    const HttpResult r = Fetch(http, server.Base() + "/reg");
    stop = true;
    EXPECT_EQ(r.outcome, HttpOutcome::Failed);
}

}  // namespace
}  // namespace velmora
