#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the tests that fetch pages: answers
// GET requests from a table by request target, records every target asked for, and can hold a
// request without answering or answer with more bytes than a client takes.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmora::test {

class LocalHttpServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool silent = false;        // never answers (the connection stays open)
        bool withoutLength = false; // no Content-Length: the body ends when the connection closes
    };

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

private:
    void Accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto* buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
                buffer->remove(0, end + 4);
                const std::string target = first.size() >= 2 ? first[1].toStdString() : std::string();
                requests.push_back(target);
                Respond(socket, target);
            });
        }
    }

    void Respond(QTcpSocket* socket, const std::string& target) {
        const auto found = answers_.find(target);
        const Answer answer = found != answers_.end() ? found->second : Answer{404, "Not here"};
        if (answer.silent) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                          (answer.status == 200 ? " OK" : " Error") + "\r\nContent-Type: text/plain\r\n";
        if (!answer.withoutLength) head += "Content-Length: " + QByteArray::number(qsizetype(answer.body.size())) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        socket->write(answer.body.data(), static_cast<qint64>(answer.body.size()));
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<std::string, Answer> answers_;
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
