// The HTTP layer against a real server on 127.0.0.1: answers, refusals, the deadline, the size
// cap and Cancel.
#include <gtest/gtest.h>

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <optional>

#include "platform/QtHttpClient.h"
#include "tests/ui/local_http_server.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::LocalHttpServer;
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
    QtHttpClient http(300ms, 1024);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Fetch(http, server.Base() + "/slow").outcome, HttpOutcome::TimedOut);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(Fetch(http, server.Base() + "/big").outcome, HttpOutcome::TooLarge);
    EXPECT_EQ(Fetch(http, server.Base() + "/big-unannounced").outcome, HttpOutcome::TooLarge);
    const HttpResult fits = Fetch(http, server.Base() + "/fits");
    EXPECT_EQ(fits.outcome, HttpOutcome::Ok);
    EXPECT_EQ(fits.body.size(), 1024u);
}

TEST(QtHttpClient, CertificateIsChecked) {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    // A server whose certificate (made for these tests, trusted by nobody) names 127.0.0.1.
    QFile certificate(QStringLiteral(VELMORA_TEST_DATA "/websync/untrusted.crt"));
    QFile key(QStringLiteral(VELMORA_TEST_DATA "/websync/untrusted.key"));
    ASSERT_TRUE(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(&certificate));
    config.setPrivateKey(QSslKey(&key, QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(config);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int served = 0;
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&served, socket] {
                socket->readAll();
                ++served;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        }
    });

    QtHttpClient http;
    EXPECT_EQ(Fetch(http, "https://127.0.0.1:" + std::to_string(server.serverPort()) + "/reg").outcome,
              HttpOutcome::Failed);
    EXPECT_EQ(served, 0);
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

}  // namespace
}  // namespace velmora
