#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the tests that fetch pages: answers
// GET requests from a table by request target, records every target asked for (and the
// connections), may keep a connection open for further requests, and can hold a request without
// answering, answer with more bytes than a client takes, cut an answer short,
// send it in chunks, redirect, or make a body while it is sent (see GzipOfZeros).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

class LocalHttpServer {
public:
    struct Answer {
        int status = 200;
        std::string body{};
        bool silent = false;        // never answers (the connection stays open)
        bool withoutLength = false; // no Content-Length: the body ends when the connection closes
        std::vector<std::string> headers{};  // further header lines, such as "Location: ..."
        bool chunked = false;  // sent in chunks of at most kChunkBytes (no Content-Length)
        // The connection closes once this many bytes of the body (as sent, chunk lines
        // included) are out, the whole body's length still announced.
        std::size_t cutAt = std::string::npos;
        // A body made while it is sent, for bodies too large to hold: the next piece, "" at the
        // end. Sent without a Content-Length, a piece whenever the last has nearly gone out.
        std::function<std::string()> stream{};
        // The whole answer, head included, sent this many bytes at a time, each once the last
        // has gone out (0: at once).
        std::size_t pieceBytes = 0;
    };
    static constexpr std::size_t kChunkBytes = 1000;

    LocalHttpServer() {
        // The system proxy settings must not send the tests' requests elsewhere.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
    }

    bool listening() const { return server_.isListening(); }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
    void Close() { server_.close(); }

    void Set(const std::string& target, Answer answer) { answers_[target] = std::move(answer); }
    void Set(const std::string& target, const std::string& body, int status = 200) {
        answers_[target] = Answer{status, body};
    }

    std::vector<std::string> requests;  // request targets, in order
    // When set ("user:password"), the server stands as a web proxy that carries only requests
    // bringing these as Basic proxy credentials; any other gets "407 Proxy Authentication
    // Required". With tunnelPort set, a CONNECT bringing them opens a tunnel to that port on
    // 127.0.0.1, whatever it names.
    std::string proxyCredentials;
    quint16 tunnelPort = 0;
    unsigned long long streamedBytes = 0;  // bytes of made bodies handed to the connection
    // When set, an answer whose end the client can tell (a length or chunks) leaves the
    // connection open for the next request, as HTTP/1.1 does by default.
    bool keepAlive = false;
    // When above 0, a kept connection that has carried this many answers is closed when the
    // next request comes over it, unanswered.
    int answersPerConnection = 0;
    // When 0 or more, a kept connection that has brought no further request this many
    // milliseconds after an answer is closed by the server, as servers do with idle ones.
    int closeIdleAfterMs = -1;
    int idleClosed = 0;   // kept connections closed that way
    std::function<void()> onIdleClosed;  // called right after such a close, when set
    int connections = 0;  // connections accepted

private:
    void Accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections;
            auto* buffer = new QByteArray;
            auto answered = std::make_shared<int>(0);
            auto tunnel = std::make_shared<QTcpSocket*>(nullptr);  // owned by socket
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answered, tunnel] {
                if (*tunnel != nullptr) {
                    (*tunnel)->write(socket->readAll());
                    return;
                }
                buffer->append(socket->readAll());
                // Every request whose head has come, in order (a kept connection brings several).
                while (socket->state() == QAbstractSocket::ConnectedState) {
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    const QByteArray head = buffer->left(end + 2);
                    const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
                    buffer->remove(0, end + 4);
                    const std::string target = first.size() >= 2 ? first[1].toStdString() : std::string();
                    requests.push_back(target);
                    if (answersPerConnection > 0 && *answered >= answersPerConnection) {
                        // A kept connection this server has given up on: closed unanswered.
                        socket->disconnectFromHost();
                        return;
                    }
                    ++*answered;
                    const QByteArray credentials =
                        "\r\nProxy-Authorization: Basic " +
                        QByteArray::fromStdString(proxyCredentials).toBase64() + "\r\n";
                    if (!proxyCredentials.empty() && !head.contains(credentials)) {
                        Respond(socket, Answer{407, "<h1>Proxy Authentication Required</h1>"});
                        return;
                    }
                    if (first.value(0) == "CONNECT" && tunnelPort != 0) {
                        OpenTunnel(socket, *tunnel);
                        return;
                    }
                    const auto found = answers_.find(target);
                    if (!Respond(socket, found != answers_.end() ? found->second : Answer{404, "Not here"})) return;
                    if (closeIdleAfterMs >= 0) CloseWhenIdle(socket, buffer, answered);
                }
            });
        }
    }

    // Closes the kept connection once closeIdleAfterMs have passed, unless a request came since.
    void CloseWhenIdle(QTcpSocket* socket, const QByteArray* buffer, const std::shared_ptr<int>& answered) {
        QTimer::singleShot(closeIdleAfterMs, socket, [this, socket, buffer, answered, count = *answered] {
            if (*answered != count || !buffer->isEmpty() || socket->bytesAvailable() > 0 ||
                socket->state() != QAbstractSocket::ConnectedState)
                return;
            ++idleClosed;
            socket->disconnectFromHost();
            if (onIdleClosed) onIdleClosed();
        });
    }

    // Carries the connection on to 127.0.0.1:tunnelPort, both ways, once that answers.
    void OpenTunnel(QTcpSocket* socket, QTcpSocket*& tunnel) {
        tunnel = new QTcpSocket(socket);
        QTcpSocket* far = tunnel;
        QObject::connect(far, &QTcpSocket::connected, socket,
                         [socket] { socket->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
        QObject::connect(far, &QTcpSocket::readyRead, socket, [socket, far] { socket->write(far->readAll()); });
        QObject::connect(far, &QTcpSocket::disconnected, socket, [socket] { socket->disconnectFromHost(); });
        QObject::connect(socket, &QTcpSocket::disconnected, far, [far] { far->disconnectFromHost(); });
        far->connectToHost(QHostAddress::LocalHost, tunnelPort);
    }

    // Sends the answer; true when the connection stays open for the next request.
    bool Respond(QTcpSocket* socket, const Answer& answer) {
        if (answer.silent) return false;
        // Only an answer whose end the client can tell leaves the connection open.
        const bool keep = keepAlive && !answer.withoutLength && !answer.stream &&
                          answer.cutAt == std::string::npos && answer.pieceBytes == 0;
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) +
                           (answer.status == 200 ? " OK" : " Error") +
                           "\r\nContent-Type: text/plain\r\n";
        for (const std::string& line : answer.headers) head += line + "\r\n";
        if (answer.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!answer.withoutLength && !answer.stream)
            head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        head += keep ? "\r\n" : "Connection: close\r\n\r\n";
        if (answer.stream) {
            socket->write(head.data(), static_cast<qint64>(head.size()));
            Stream(socket, answer.stream, 256 * 1024);
            return false;
        }
        std::string body = answer.chunked ? Chunked(answer.body) : answer.body;
        if (answer.cutAt < body.size()) body.resize(answer.cutAt);
        if (answer.pieceBytes > 0) {
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto rest = std::make_shared<std::string>(head + body);
            Stream(
                socket,
                [rest, n = answer.pieceBytes] {
                    const std::string piece = rest->substr(0, n);
                    rest->erase(0, n);
                    return piece;
                },
                1);
            return false;
        }
        socket->write(head.data(), static_cast<qint64>(head.size()));
        socket->write(body.data(), static_cast<qint64>(body.size()));
        if (!keep) socket->disconnectFromHost();
        return keep;
    }

    static std::string Chunked(const std::string& body) {
        std::string out;
        for (std::size_t at = 0; at < body.size(); at += kChunkBytes) {
            const std::string piece = body.substr(at, kChunkBytes);
            out += QByteArray::number(qsizetype(piece.size()), 16).toStdString() + "\r\n" + piece +
                   "\r\n";
        }
        return out + "0\r\n\r\n";
    }

    // Hands the connection a piece whenever what it holds unsent is below lowWater bytes, so a
    // body that is never taken is never made.
    void Stream(QTcpSocket* socket, const std::function<std::string()>& body, qint64 lowWater) {
        // One maker for the connection, whichever call makes the next piece.
        const auto make = std::make_shared<std::function<std::string()>>(body);
        const auto more = [this, socket, make, lowWater] {
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < lowWater) {
                const std::string piece = (*make)();
                if (piece.empty()) {
                    socket->disconnectFromHost();
                    return;
                }
                streamedBytes += piece.size();
                socket->write(piece.data(), static_cast<qint64>(piece.size()));
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    QTcpServer server_;
    std::map<std::string, Answer> answers_;
};

// A gzip body that inflates to size zero bytes, made piece by piece as it is sent: one deflate
// block of fixed codes, a zero and then matches of 258 zeros (13 bits each), so a gigabyte
// takes under 7 MB on the wire and nothing of it is held.
class GzipOfZeros {
public:
    explicit GzipOfZeros(unsigned long long size) : size_(size) {
        if (size_ > 0) {
            matches_ = (size_ - 1) / 258;
            literals_ = (size_ - 1) % 258;
        }
    }

    std::string operator()() {
        std::string out;
        if (ended_) return out;
        if (!started_) {
            started_ = true;
            out.assign("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
            Bits(out, 1, 1);                    // the last block
            Bits(out, 1, 2);                    // fixed codes
            if (size_ > 0) Code(out, 0x30, 8);  // a zero
        }
        for (; matches_ > 0 && out.size() < 64 * 1024; --matches_) {
            Code(out, 0xC5, 8);  // length 258
            Code(out, 0, 5);     // distance 1
        }
        if (matches_ > 0) return out;
        for (; literals_ > 0; --literals_) Code(out, 0x30, 8);
        Code(out, 0, 7);  // end of block
        if (bitCount_ > 0) Bits(out, 0, 8 - bitCount_);
        // Made only when a client reads the whole body.
        std::uint32_t crc = 0xFFFFFFFFu;
        const std::array<std::uint32_t, 256> table = CrcTable();
        for (unsigned long long i = 0; i < size_; ++i) crc = table[crc & 0xFF] ^ (crc >> 8);
        Word(out, ~crc);
        Word(out, static_cast<std::uint32_t>(size_));
        ended_ = true;
        return out;
    }

private:
    // Bits go out from the lowest; Huffman codes from their highest bit.
    void Bits(std::string& out, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Bit(out, (value >> i) & 1u);
    }
    void Code(std::string& out, std::uint32_t code, int count) {
        for (int i = count - 1; i >= 0; --i) Bit(out, (code >> i) & 1u);
    }
    void Bit(std::string& out, std::uint32_t bit) {
        byte_ |= bit << bitCount_;
        if (++bitCount_ == 8) {
            out += static_cast<char>(byte_);
            byte_ = 0;
            bitCount_ = 0;
        }
    }
    static void Word(std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    static std::array<std::uint32_t, 256> CrcTable() {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }

    unsigned long long size_;
    unsigned long long matches_ = 0;
    unsigned long long literals_ = 0;
    bool started_ = false;
    bool ended_ = false;
    std::uint32_t byte_ = 0;
    int bitCount_ = 0;
};

// Lets the event loop run until done() holds or the time is up; false when the time ran out.
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace velmora::test
