#include "platform/qt/QtHttpClient.h"

#include <zlib.h>

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <string_view>
#include <utility>

#include "core/Text.h"
#include "platform/qt/QtText.h"

namespace velmora {

// How far the answer read from a connection has come.
enum class HttpReadState { Reading, Redirect, Whole, Broken, TooLarge };

namespace {

// How much of a body may wait unread in the connection between two reads of this thread.
constexpr qint64 kHttpReadBufferBytes = 64 * 1024;
// The status line and headers of one answer (or its chunk trailers) together.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
// Redirects followed for one request; more is taken as a loop.
constexpr int kMaxRedirects = 20;

// Only plain web addresses are fetched: no files, no other protocols.
bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool IsHttps(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The non-empty, lower-cased items of a comma-separated header value.
std::vector<std::string> ListItems(std::string_view value) {
    std::vector<std::string> items;
    while (true) {
        const std::size_t comma = value.find(',');
        const std::string_view item = TrimSpace(value.substr(0, comma));
        if (!item.empty()) items.push_back(LowerCase(item));
        if (comma == std::string_view::npos) return items;
        value.remove_prefix(comma + 1);
    }
}

// A whole decimal or hexadecimal number that fits in 64 bits.
bool ParseNumber(std::string_view text, int base, unsigned long long& value) {
    if (text.empty() || text.size() > (base == 16 ? 16u : 19u)) return false;
    value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) return false;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    return true;
}

// A gzip or deflate body inflated as it comes, each piece handed on at once, so the cap is
// counted on what the body becomes, not on what it takes on the wire.
class Inflater {
public:
    enum class Kind { Gzip, Deflate };
    enum class Result { Ok, Broken, Stopped };
    using Sink = std::function<bool(const char*, std::size_t)>;  // false: take no more

    explicit Inflater(Kind kind) : kind_(kind), out_(kHttpReadBufferBytes) {}
    ~Inflater() {
        if (started_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    Result Feed(std::string_view bytes, const Sink& sink) {
        if (bytes.empty()) return Result::Ok;
        fed_ = true;
        if (!started_) {
            if (kind_ == Kind::Deflate && head_.size() + bytes.size() < 2) {
                head_.append(bytes);
                return Result::Ok;
            }
            std::string first = head_ + std::string(bytes);
            head_.clear();
            if (!Start(first)) return Result::Broken;
            return Run(first, sink);
        }
        return Run(bytes, sink);
    }

    // The stream came to its end (a body without bytes has nothing to end).
    bool Ended() const { return !fed_ || (ended_ && head_.empty()); }

private:
    bool Start(std::string_view first) {
        // "deflate" is meant to be a zlib stream, but some servers send it raw.
        int bits = 15 + 16;
        if (kind_ == Kind::Deflate) {
            const auto b0 = static_cast<unsigned char>(first[0]);
            const auto b1 = static_cast<unsigned char>(first[1]);
            bits = (b0 & 0x0F) == 8 && (b0 * 256 + b1) % 31 == 0 ? 15 : -15;
        }
        stream_ = z_stream{};
        started_ = inflateInit2(&stream_, bits) == Z_OK;
        return started_;
    }

    Result Run(std::string_view bytes, const Sink& sink) {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream_.avail_in = static_cast<uInt>(bytes.size());
        while (true) {
            if (ended_) {
                // Another gzip member may follow; anything else after the end is not read.
                if (stream_.avail_in == 0) return Result::Ok;
                if (kind_ != Kind::Gzip || *stream_.next_in != 0x1F ||
                    inflateReset(&stream_) != Z_OK) {
                    stream_.avail_in = 0;
                    return Result::Ok;
                }
                ended_ = false;
            }
            stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
            stream_.avail_out = static_cast<uInt>(out_.size());
            const int rc = inflate(&stream_, Z_NO_FLUSH);
            const std::size_t made = out_.size() - stream_.avail_out;
            if (made > 0 && !sink(out_.data(), made)) return Result::Stopped;
            if (rc == Z_STREAM_END) {
                ended_ = true;
                continue;
            }
            if (rc == Z_BUF_ERROR) return Result::Ok;  // wants more input
            if (rc != Z_OK) return Result::Broken;
            if (stream_.avail_in == 0 && stream_.avail_out != 0) return Result::Ok;
        }
    }

    Kind kind_;
    z_stream stream_{};
    bool started_ = false;
    bool ended_ = false;
    bool fed_ = false;
    std::string head_;  // the first bytes of a deflate body, until its kind can be told
    std::vector<char> out_;
};

// Reads one HTTP/1.1 answer from the bytes of its connection: the status line and headers,
// then the body in its framing (a length, chunks, or up to the close of the connection) and its
// content coding. Only an answer whose framing came to its end is whole: a connection that
// closes before the announced length, inside a chunk or before the last chunk leaves it broken.
class AnswerReader {
public:
    using State = HttpReadState;

    // throughProxy: the request went to a web proxy as a full address, so the proxy may answer
    // in the service's place.
    AnswerReader(unsigned long long cap, bool throughProxy)
        : cap_(cap), throughProxy_(throughProxy) {}

    State Feed(std::string_view bytes) {
        pending_.append(bytes);
        const State state = Parse();
        pending_.erase(0, at_);
        at_ = 0;
        return state;
    }

    // The connection closed: whole only when the body runs up to the close.
    State Closed() {
        if (part_ == Part::Body && framing_ == Framing::Close) return Finish();
        return State::Broken;
    }

    const std::string& Location() const { return location_; }
    std::string TakeBody() { return std::move(body_); }

private:
    enum class Part { Status, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };
    enum class Framing { Length, Chunked, Close };

    // The next line without its line end; false when it has not come whole yet (or is too long:
    // then broken_ is set).
    bool NextLine(std::string_view& line, bool headerLine = true) {
        const std::size_t end = pending_.find('\n', at_);
        if (end == std::string::npos) {
            if (pending_.size() - at_ > kMaxHeaderBytes) broken_ = true;
            return false;
        }
        line = std::string_view(pending_).substr(at_, end - at_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at_ = end + 1;
        if (headerLine) headerBytes_ += line.size();
        if (headerBytes_ > kMaxHeaderBytes) broken_ = true;
        return !broken_;
    }

    State Parse() {
        std::string_view line;
        while (true) {
            switch (part_) {
            case Part::Status: {
                if (!NextLine(line)) return broken_ ? State::Broken : State::Reading;
                const std::size_t space = line.find(' ');
                unsigned long long status = 0;
                const std::string_view code =
                    space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
                if (line.substr(0, 5) != "HTTP/" || (code.size() > 3 && code[3] != ' ') ||
                    !ParseNumber(code.substr(0, 3), 10, status) || status < 100)
                    return State::Broken;
                status_ = static_cast<int>(status);
                headers_.clear();
                part_ = Part::Headers;
                break;
            }
            case Part::Headers: {
                if (!NextLine(line)) return broken_ ? State::Broken : State::Reading;
                if (line.empty()) {
                    const State state = HeadersEnded();
                    if (state != State::Reading) return state;
                    break;
                }
                if ((line.front() == ' ' || line.front() == '\t') && !headers_.empty()) {
                    headers_.back().second += ' ';
                    headers_.back().second += TrimSpace(line);
                } else if (const std::size_t colon = line.find(':');
                           colon != std::string_view::npos) {
                    headers_.emplace_back(LowerCase(TrimSpace(line.substr(0, colon))),
                                          std::string(TrimSpace(line.substr(colon + 1))));
                }
                break;
            }
            case Part::Body:
            case Part::ChunkData: {
                const std::size_t available = pending_.size() - at_;
                std::size_t take = available;
                if (framing_ != Framing::Close)
                    take = static_cast<std::size_t>(
                        std::min<unsigned long long>(remaining_, available));
                const State state = TakeBody(std::string_view(pending_).substr(at_, take));
                at_ += take;
                remaining_ -= framing_ != Framing::Close ? take : 0;
                if (state != State::Reading) return state;
                if (framing_ == Framing::Length && remaining_ == 0) return Finish();
                if (part_ == Part::ChunkData && remaining_ == 0) {
                    part_ = Part::ChunkEnd;
                    break;
                }
                return State::Reading;
            }
            case Part::ChunkSize: {
                if (!NextLine(line, false)) return broken_ ? State::Broken : State::Reading;
                unsigned long long size = 0;
                if (!ParseNumber(TrimSpace(line.substr(0, line.find(';'))), 16, size))
                    return State::Broken;
                remaining_ = size;
                part_ = size == 0 ? Part::Trailers : Part::ChunkData;
                break;
            }
            case Part::ChunkEnd:
                if (!NextLine(line, false)) return broken_ ? State::Broken : State::Reading;
                if (!line.empty()) return State::Broken;
                part_ = Part::ChunkSize;
                break;
            case Part::Trailers:
                if (!NextLine(line)) return broken_ ? State::Broken : State::Reading;
                if (line.empty()) return Finish();
                break;
            case Part::Done:
                return State::Whole;
            }
        }
    }

    std::string Header(std::string_view name) const {
        std::string value;
        for (const auto& [key, text] : headers_) {
            if (key != name) continue;
            if (!value.empty()) value += ", ";
            value += text;
        }
        return value;
    }

    bool HasHeader(std::string_view name) const {
        return std::any_of(headers_.begin(), headers_.end(),
                           [&](const auto& h) { return h.first == name; });
    }

    State HeadersEnded() {
        headerBytes_ = 0;
        // An interim answer: the real one follows on the same connection.
        if (status_ >= 100 && status_ < 200) {
            if (status_ == 101) return State::Broken;
            part_ = Part::Status;
            return State::Reading;
        }
        // The proxy would not carry the request: the service was never asked.
        if (throughProxy_ && status_ == 407) return State::Broken;
        const bool redirect =
            status_ == 301 || status_ == 302 || status_ == 303 || status_ == 307 || status_ == 308;
        location_ = Header("location");
        if (redirect && !location_.empty()) return State::Redirect;

        // Only the codings asked for can be read.
        std::vector<std::string> codings = ListItems(Header("content-encoding"));
        std::erase(codings, "identity");
        if (codings.size() > 1) return State::Broken;
        if (codings.size() == 1) {
            if (codings[0] == "gzip" || codings[0] == "x-gzip")
                inflater_ = std::make_unique<Inflater>(Inflater::Kind::Gzip);
            else if (codings[0] == "deflate")
                inflater_ = std::make_unique<Inflater>(Inflater::Kind::Deflate);
            else
                return State::Broken;
        }

        if (status_ == 204 || status_ == 304) return Finish();
        if (HasHeader("transfer-encoding")) {
            std::vector<std::string> transfer = ListItems(Header("transfer-encoding"));
            std::erase(transfer, "identity");
            if (transfer.size() != 1 || transfer[0] != "chunked") return State::Broken;
            framing_ = Framing::Chunked;
            part_ = Part::ChunkSize;
            return State::Reading;
        }
        if (HasHeader("content-length")) {
            // Repeated lengths must agree.
            std::vector<std::string> lengths = ListItems(Header("content-length"));
            unsigned long long length = 0;
            if (lengths.empty() || !ParseNumber(lengths[0], 10, length)) return State::Broken;
            for (const std::string& other : lengths)
                if (other != lengths[0]) return State::Broken;
            // The announced length is the body's own only when it is not coded.
            if (!inflater_ && length > cap_) return State::TooLarge;
            framing_ = Framing::Length;
            remaining_ = length;
            part_ = Part::Body;
            return length == 0 ? Finish() : State::Reading;
        }
        framing_ = Framing::Close;
        part_ = Part::Body;
        return State::Reading;
    }

    State TakeBody(std::string_view bytes) {
        if (!inflater_) {
            if (body_.size() + bytes.size() > cap_) return State::TooLarge;
            body_.append(bytes);
            return State::Reading;
        }
        const Inflater::Result result =
            inflater_->Feed(bytes, [this](const char* data, std::size_t size) {
                body_.append(data, size);
                return body_.size() <= cap_;
            });
        if (result == Inflater::Result::Stopped) return State::TooLarge;
        return result == Inflater::Result::Broken ? State::Broken : State::Reading;
    }

    // The framing came to its end; a coded body must have come to its own end too.
    State Finish() {
        if (inflater_ && !inflater_->Ended()) return State::Broken;
        part_ = Part::Done;
        return State::Whole;
    }

    unsigned long long cap_;
    bool throughProxy_;
    std::string pending_;  // bytes received but not yet read
    std::size_t at_ = 0;   // how far pending_ has been read
    Part part_ = Part::Status;
    bool broken_ = false;
    int status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;  // names lower-cased
    std::size_t headerBytes_ = 0;
    Framing framing_ = Framing::Close;
    unsigned long long remaining_ = 0;  // of the body's length, or of the current chunk
    std::unique_ptr<Inflater> inflater_;
    std::string location_;
    std::string body_;
};

}  // namespace

struct QtHttpClient::Request {
    QUrl url;  // the address asked now (after redirects)
    int redirects = 0;
    unsigned long long cap = 0;
    std::function<void(const HttpResult&)> done;
    QTcpSocket* socket = nullptr;  // owned by the client's context until deleted later
    QTimer* deadline = nullptr;    // likewise
    std::unique_ptr<AnswerReader> reader;
    bool finished = false;
};

QtHttpClient::QtHttpClient(std::chrono::milliseconds deadline, unsigned long long maxBodyBytes)
    : deadline_(deadline), maxBodyBytes_(maxBodyBytes), context_(std::make_unique<QObject>()) {}

QtHttpClient::~QtHttpClient() {
    // The connections and timers die with the context; nothing is delivered afterwards.
    running_.clear();
    context_.reset();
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

    auto request = std::make_shared<Request>();
    request->url = address;
    request->done = std::move(done);
    request->cap = std::min(maxBodyBytes, maxBodyBytes_);
    running_.push_back(request);

    request->deadline = new QTimer(context_.get());
    request->deadline->setSingleShot(true);
    const std::weak_ptr<Request> weak = request;
    QObject::connect(request->deadline, &QTimer::timeout, context_.get(), [this, weak] {
        if (const auto r = weak.lock()) Deliver(r, HttpResult{HttpOutcome::TimedOut, {}});
    });
    request->deadline->start(deadline_);
    Connect(request);
}

void QtHttpClient::Connect(const std::shared_ptr<Request>& request) {
    const QUrl& url = request->url;
    const bool https = IsHttps(url);
    if (https && !QSslSocket::supportsSsl()) {
        Deliver(request, HttpResult{HttpOutcome::Failed, {}});
        return;
    }

    // The system's proxy settings: a web proxy gets plain requests as full addresses and carries
    // secure ones through a tunnel; other proxies carry the connection.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    if (!proxies.isEmpty() && proxies.first().type() != QNetworkProxy::DefaultProxy)
        proxy = proxies.first();
    const bool webProxy =
        proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy;
    const bool viaProxyAsPlainRequest = webProxy && !https;
    if (webProxy && https) proxy.setType(QNetworkProxy::HttpProxy);

    QByteArray target;
    if (viaProxyAsPlainRequest) {
        target = url.adjusted(QUrl::RemoveFragment | QUrl::RemoveUserInfo).toEncoded();
    } else {
        target = url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty()) target = "/";
        if (url.hasQuery()) target += "?" + url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = "[" + host + "]";
    if (url.port() != -1) host += ":" + QByteArray::number(url.port());
    // Always fetched anew: no cache on the way may answer in the server's place.
    QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: " + host +
                      "\r\nUser-Agent: " + kProgramName +
                      "\r\nAccept-Encoding: gzip, deflate\r\nCache-Control: no-cache\r\n"
                      "Pragma: no-cache\r\nConnection: close\r\n";
    // The proxy's user and password from the system settings (a tunnel sends them itself).
    if (viaProxyAsPlainRequest && !proxy.user().isEmpty())
        head += "Proxy-Authorization: Basic " +
                (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64() + "\r\n";
    head += "\r\n";

    request->reader = std::make_unique<AnswerReader>(request->cap, viaProxyAsPlainRequest);
    QTcpSocket* socket = https ? new QSslSocket(context_.get()) : new QTcpSocket(context_.get());
    request->socket = socket;
    // The connection reads no further until this thread has taken the bytes, so a body that
    // never ends costs no more memory than its cap, and closing it stops it at once.
    socket->setReadBufferSize(kHttpReadBufferBytes);
    socket->setProxy(viaProxyAsPlainRequest ? QNetworkProxy(QNetworkProxy::NoProxy) : proxy);

    const std::weak_ptr<Request> weak = request;
    // Signals of a connection the request has left (after a redirect) are not its own any more.
    const auto current = [weak, socket]() -> std::shared_ptr<Request> {
        auto r = weak.lock();
        return r && !r->finished && r->socket == socket ? r : nullptr;
    };
    const auto send = [current, head] {
        if (const auto r = current()) r->socket->write(head);
    };
    if (https) {
        // The request goes out only over a connection whose certificate was accepted.
        QObject::connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, socket, send);
    } else {
        QObject::connect(socket, &QTcpSocket::connected, socket, send);
    }
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, current] {
        if (const auto r = current()) Read(r);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, current] {
        if (const auto r = current()) Closed(r);
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [this, current](QAbstractSocket::SocketError error) {
                         const auto r = current();
                         if (!r) return;
                         if (error == QAbstractSocket::RemoteHostClosedError)
                             Closed(r);
                         else
                             Deliver(r, HttpResult{HttpOutcome::Failed, {}});
                     });

    const QString connectHost = viaProxyAsPlainRequest ? proxy.hostName() : url.host();
    const quint16 port =
        viaProxyAsPlainRequest ? proxy.port() : static_cast<quint16>(url.port(https ? 443 : 80));
    if (https)
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(connectHost, port);
    else
        socket->connectToHost(connectHost, port);
}

void QtHttpClient::Read(const std::shared_ptr<Request>& request) {
    while (!request->finished && request->socket->bytesAvailable() > 0) {
        const QByteArray bytes = request->socket->read(kHttpReadBufferBytes);
        if (!Answer(request,
                    request->reader->Feed(std::string_view(bytes.constData(), bytes.size()))))
            return;
    }
}

void QtHttpClient::Closed(const std::shared_ptr<Request>& request) {
    // What came before the close is read first (it may end the request, or send it on to
    // another address); then the answer must be whole.
    const QTcpSocket* socket = request->socket;
    Read(request);
    if (request->finished || request->socket != socket) return;
    Answer(request, request->reader->Closed());
}

bool QtHttpClient::Answer(const std::shared_ptr<Request>& request, HttpReadState state) {
    switch (state) {
    case AnswerReader::State::Reading:
        return true;
    case AnswerReader::State::Whole:
        Deliver(request, HttpResult{HttpOutcome::Ok, request->reader->TakeBody()});
        return false;
    case AnswerReader::State::TooLarge:
        Deliver(request, HttpResult{HttpOutcome::TooLarge, {}});
        return false;
    case AnswerReader::State::Broken:
        Deliver(request, HttpResult{HttpOutcome::Failed, {}});
        return false;
    case AnswerReader::State::Redirect:
        break;
    }
    // Redirects are followed, but only to web addresses, never from https down to http, and not
    // round and round.
    const QUrl next = request->url.resolved(QUrl::fromEncoded(
        QByteArray::fromStdString(request->reader->Location()), QUrl::TolerantMode));
    if (++request->redirects > kMaxRedirects || !IsWebAddress(next) ||
        (IsHttps(request->url) && !IsHttps(next))) {
        Deliver(request, HttpResult{HttpOutcome::Failed, {}});
        return false;
    }
    DropConnection(*request);
    request->url = next;
    Connect(request);
    return false;
}

void QtHttpClient::DropConnection(Request& request) {
    if (request.socket == nullptr) return;
    QTcpSocket* socket = std::exchange(request.socket, nullptr);
    socket->abort();
    socket->deleteLater();
}

void QtHttpClient::Deliver(const std::shared_ptr<Request>& request, HttpResult result) {
    if (request->finished) return;
    request->finished = true;
    // Nothing more of it is downloaded.
    DropConnection(*request);
    if (request->deadline != nullptr) {
        request->deadline->stop();
        std::exchange(request->deadline, nullptr)->deleteLater();
    }
    request->reader.reset();
    running_.erase(std::remove(running_.begin(), running_.end(), request), running_.end());
    QMetaObject::invokeMethod(
        context_.get(), [done = std::move(request->done), result = std::move(result)] { done(result); },
        Qt::QueuedConnection);
}

void QtHttpClient::Cancel() {
    // Delivering takes a request off the list: work on a copy.
    const std::vector<std::shared_ptr<Request>> running = running_;
    for (const auto& r : running) Deliver(r, HttpResult{HttpOutcome::Cancelled, {}});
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
