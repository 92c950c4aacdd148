#include "platform/qt/QtHttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "platform/qt/QtText.h"

namespace velmora {

struct QtHttpClient::Request {
    QNetworkReply* reply = nullptr;
    unsigned long long cap = 0;
    std::function<void(const HttpResult&)> done;
    std::string body;
    // Why the client ended the request itself (Ok while it has not).
    HttpOutcome stopped = HttpOutcome::Ok;
    bool finished = false;
};

namespace {

// How much of a body may wait unread in the reply between two reads of this thread.
constexpr qint64 kHttpReadBufferBytes = 64 * 1024;

// Only plain web addresses are fetched: no files, no other protocols.
bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace

QtHttpClient::QtHttpClient(std::chrono::milliseconds deadline, unsigned long long maxBodyBytes)
    : deadline_(deadline),
      maxBodyBytes_(maxBodyBytes),
      context_(std::make_unique<QObject>()),
      manager_(std::make_unique<QNetworkAccessManager>()) {
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Redirects are followed, but never from https down to http.
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QtHttpClient::~QtHttpClient() {
    // The replies die with the manager; nothing is delivered afterwards.
    running_.clear();
    manager_.reset();
}

void QtHttpClient::Start(const std::string& url, unsigned long long maxBodyBytes,
                         std::function<void(const HttpResult&)> done) {
    const QUrl address(FromCp1252(url), QUrl::TolerantMode);
    if (!IsWebAddress(address)) {
        QMetaObject::invokeMethod(
            context_.get(), [done = std::move(done)] { done(HttpResult{HttpOutcome::Refused, {}}); },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kProgramName));

    auto running = std::make_shared<Request>();
    running->done = std::move(done);
    running->cap = std::min(maxBodyBytes, maxBodyBytes_);
    running->reply = manager_->get(request);
    // Without a bound the network thread reads as fast as the server sends and queues it all
    // for this thread; with one it reads no further until this thread has taken the bytes, so
    // a body that never ends costs no more memory than its cap, and aborting stops it at once.
    running->reply->setReadBufferSize(kHttpReadBufferBytes);
    running_.push_back(running);
    QNetworkReply* reply = running->reply;
    const std::weak_ptr<Request> weak = running;

    const auto stop = [weak](HttpOutcome why) {
        const auto r = weak.lock();
        if (!r || r->finished) return;
        if (r->stopped == HttpOutcome::Ok) r->stopped = why;
        r->reply->abort();
    };

    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [stop] { stop(HttpOutcome::TimedOut); });
    deadline->start(deadline_);

    const unsigned long long cap = running->cap;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak, stop, cap] {
        const auto r = weak.lock();
        if (!r) return;
        bool known = false;
        const qulonglong length = r->reply->header(QNetworkRequest::ContentLengthHeader).toULongLong(&known);
        if (known && length > cap) stop(HttpOutcome::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [weak, stop, cap] {
        const auto r = weak.lock();
        if (!r || r->stopped != HttpOutcome::Ok) return;
        const QByteArray bytes = r->reply->readAll();
        if (r->body.size() + static_cast<unsigned long long>(bytes.size()) > cap) {
            stop(HttpOutcome::TooLarge);
            return;
        }
        r->body.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, weak] {
        if (const auto r = weak.lock()) Finish(r);
    });
}

void QtHttpClient::Finish(const std::shared_ptr<Request>& request) {
    if (request->finished) return;
    request->finished = true;
    QNetworkReply* reply = request->reply;

    HttpResult result;
    if (request->stopped != HttpOutcome::Ok) {
        result.outcome = request->stopped;
    } else {
        const QByteArray rest = reply->readAll();
        // The body of an error page counts as an answer like any other: the caller reads it.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (request->body.size() + static_cast<unsigned long long>(rest.size()) > request->cap) {
            result.outcome = HttpOutcome::TooLarge;
        } else if (reply->error() == QNetworkReply::NoError || answered) {
            result.outcome = HttpOutcome::Ok;
            result.body = std::move(request->body);
            result.body.append(rest.constData(), static_cast<std::size_t>(rest.size()));
        } else {
            result.outcome = HttpOutcome::Failed;
        }
    }

    running_.erase(std::remove(running_.begin(), running_.end(), request), running_.end());
    reply->deleteLater();
    QMetaObject::invokeMethod(
        context_.get(), [done = std::move(request->done), result = std::move(result)] { done(result); },
        Qt::QueuedConnection);
}

void QtHttpClient::Cancel() {
    // Aborting finishes a request at once, which takes it off the list: work on a copy.
    const std::vector<std::shared_ptr<Request>> running = running_;
    for (const auto& r : running) {
        if (r->finished) continue;
        if (r->stopped == HttpOutcome::Ok) r->stopped = HttpOutcome::Cancelled;
        r->reply->abort();
    }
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
