#include "platform/HttpAnswer.h"

#include <zlib.h>

#include <algorithm>
#include <functional>

namespace velmora {

namespace {

// What one call to the inflater makes before handing it on.
constexpr std::size_t kInflateBufferBytes = 64 * 1024;

std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Header words are ASCII; the platform layer takes no text helper of the course model.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The non-empty, lower-cased items of a comma-separated header value.
std::vector<std::string> ListItems(std::string_view value) {
    std::vector<std::string> items;
    while (true) {
        const std::size_t comma = value.find(',');
        const std::string_view item = TrimSpace(value.substr(0, comma));
        if (!item.empty()) items.push_back(AsciiLower(item));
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

}  // namespace

// A gzip or deflate body inflated as it comes, each piece handed on at once, so the cap is
// counted on what the body becomes, not on what it takes on the wire. A gzip body may hold
// several members one after the other; anything else after the end of the stream breaks it,
// wherever the bytes happen to be split.
class HttpAnswerReader::Inflater {
public:
    enum class Kind { Gzip, Deflate };
    enum class Result { Ok, Broken, Stopped };
    using Sink = std::function<bool(const char*, std::size_t)>;  // false: take no more

    explicit Inflater(Kind kind) : kind_(kind), out_(kInflateBufferBytes) {}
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
                if (stream_.avail_in == 0) return Result::Ok;
                // Only a further gzip member may follow the end; its own header is checked as
                // it inflates.
                if (kind_ != Kind::Gzip || *stream_.next_in != 0x1F || inflateReset(&stream_) != Z_OK)
                    return Result::Broken;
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

HttpAnswerReader::HttpAnswerReader(unsigned long long cap, bool throughProxy)
    : cap_(cap), throughProxy_(throughProxy) {}

HttpAnswerReader::~HttpAnswerReader() = default;

HttpReadState HttpAnswerReader::Feed(std::string_view bytes) {
    if (bytes.empty()) return state_;
    if (state_ != HttpReadState::Reading) {
        leftover_ += bytes.size();
        return state_;
    }
    started_ = true;
    std::size_t at = 0;
    if (pending_.empty()) {
        // The usual case: the bytes are read where they lie, and only an unfinished line waits.
        state_ = Parse(bytes, at);
        if (state_ == HttpReadState::Reading)
            pending_.assign(bytes.substr(at));
        else
            leftover_ = bytes.size() - at;
        return state_;
    }
    pending_.append(bytes);
    state_ = Parse(pending_, at);
    pending_.erase(0, at);
    if (state_ != HttpReadState::Reading) {
        leftover_ = pending_.size();
        pending_.clear();
    }
    return state_;
}

HttpReadState HttpAnswerReader::Ended(bool closed) {
    if (state_ != HttpReadState::Reading) return state_;
    // Only a close ends a body that runs up to it; a reset may have cut it anywhere.
    if (closed && part_ == Part::Body && framing_ == Framing::Close)
        state_ = Finish();
    else
        state_ = HttpReadState::Broken;
    return state_;
}

bool HttpAnswerReader::KeepsConnection() const {
    if (state_ != HttpReadState::Whole || leftover_ != 0 || !pending_.empty()) return false;
    if (version_ < 11 || framing_ == Framing::Close) return false;
    const std::vector<std::string> connection = ListItems(Header("connection"));
    return std::find(connection.begin(), connection.end(), "close") == connection.end();
}

bool HttpAnswerReader::NextLine(std::string_view data, std::size_t& at, std::string_view& line,
                                bool header) {
    const std::size_t end = data.find('\n', at);
    if (end == std::string_view::npos) {
        if ((header ? headerBytes_ : 0) + (data.size() - at) > kMaxHeaderBytes) broken_ = true;
        return false;
    }
    line = data.substr(at, end - at);
    if (header) headerBytes_ += end + 1 - at;
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (headerBytes_ > kMaxHeaderBytes || (!header && line.size() > kMaxHeaderBytes)) broken_ = true;
    return !broken_;
}

HttpReadState HttpAnswerReader::Parse(std::string_view data, std::size_t& at) {
    using State = HttpReadState;
    std::string_view line;
    while (true) {
        switch (part_) {
        case Part::Status: {
            if (!NextLine(data, at, line, true)) return broken_ ? State::Broken : State::Reading;
            const std::size_t space = line.find(' ');
            unsigned long long status = 0;
            const std::string_view code =
                space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
            if (line.substr(0, 5) != "HTTP/" || (code.size() > 3 && code[3] != ' ') ||
                !ParseNumber(code.substr(0, 3), 10, status) || status < 100)
                return State::Broken;
            status_ = static_cast<int>(status);
            version_ = line.substr(0, 9) == "HTTP/1.0 " || line.substr(0, 6) == "HTTP/0" ? 10 : 11;
            headers_.clear();
            part_ = Part::Headers;
            break;
        }
        case Part::Headers: {
            if (!NextLine(data, at, line, true)) return broken_ ? State::Broken : State::Reading;
            if (line.empty()) {
                const State state = HeadersEnded();
                if (state != State::Reading) return state;
                break;
            }
            if ((line.front() == ' ' || line.front() == '\t') && !headers_.empty()) {
                headers_.back().second += ' ';
                headers_.back().second += TrimSpace(line);
            } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
                headers_.emplace_back(AsciiLower(TrimSpace(line.substr(0, colon))),
                                      std::string(TrimSpace(line.substr(colon + 1))));
            }
            break;
        }
        case Part::Body:
        case Part::ChunkData: {
            const std::size_t available = data.size() - at;
            std::size_t take = available;
            if (framing_ != Framing::Close)
                take = static_cast<std::size_t>(std::min<unsigned long long>(remaining_, available));
            const State state = TakeBody(data.substr(at, take));
            at += take;
            if (framing_ != Framing::Close) remaining_ -= take;
            if (state != State::Reading) return state;
            if (framing_ == Framing::Length && remaining_ == 0) return Finish();
            if (part_ == Part::ChunkData && remaining_ == 0) {
                part_ = Part::ChunkEnd;
                break;
            }
            return State::Reading;
        }
        case Part::ChunkSize: {
            if (!NextLine(data, at, line, false)) return broken_ ? State::Broken : State::Reading;
            unsigned long long size = 0;
            if (!ParseNumber(TrimSpace(line.substr(0, line.find(';'))), 16, size)) return State::Broken;
            remaining_ = size;
            part_ = size == 0 ? Part::Trailers : Part::ChunkData;
            break;
        }
        case Part::ChunkEnd:
            if (!NextLine(data, at, line, false)) return broken_ ? State::Broken : State::Reading;
            if (!line.empty()) return State::Broken;
            part_ = Part::ChunkSize;
            break;
        case Part::Trailers:
            if (!NextLine(data, at, line, true)) return broken_ ? State::Broken : State::Reading;
            if (line.empty()) return Finish();
            break;
        case Part::Done:
            return State::Whole;
        }
    }
}

std::string HttpAnswerReader::Header(std::string_view name) const {
    std::string value;
    for (const auto& [key, text] : headers_) {
        if (key != name) continue;
        if (!value.empty()) value += ", ";
        value += text;
    }
    return value;
}

bool HttpAnswerReader::HasHeader(std::string_view name) const {
    return std::any_of(headers_.begin(), headers_.end(), [&](const auto& h) { return h.first == name; });
}

HttpReadState HttpAnswerReader::HeadersEnded() {
    using State = HttpReadState;
    // An interim answer: the real one follows on the same connection. Its bytes count toward
    // the header limit, so an endless run of them ends the reading.
    if (status_ >= 100 && status_ < 200) {
        if (status_ == 101) return State::Broken;
        part_ = Part::Status;
        return State::Reading;
    }
    headerBytes_ = 0;  // from here on only the chunk trailers count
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

    if (status_ == 204 || status_ == 304) {
        framing_ = Framing::Length;
        return Finish();
    }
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
        if (!inflater_) {
            if (length > cap_) return State::TooLarge;
            body_.reserve(static_cast<std::size_t>(length));
        }
        framing_ = Framing::Length;
        remaining_ = length;
        part_ = Part::Body;
        return length == 0 ? Finish() : State::Reading;
    }
    framing_ = Framing::Close;
    part_ = Part::Body;
    return State::Reading;
}

HttpReadState HttpAnswerReader::TakeBody(std::string_view bytes) {
    if (!inflater_) {
        if (body_.size() + bytes.size() > cap_) return HttpReadState::TooLarge;
        body_.append(bytes);
        return HttpReadState::Reading;
    }
    const Inflater::Result result = inflater_->Feed(bytes, [this](const char* data, std::size_t size) {
        body_.append(data, size);
        return body_.size() <= cap_;
    });
    if (result == Inflater::Result::Stopped) return HttpReadState::TooLarge;
    return result == Inflater::Result::Broken ? HttpReadState::Broken : HttpReadState::Reading;
}

// The framing came to its end; a coded body must have come to its own end too.
HttpReadState HttpAnswerReader::Finish() {
    if (inflater_ && !inflater_->Ended()) return HttpReadState::Broken;
    part_ = Part::Done;
    return HttpReadState::Whole;
}

}  // namespace velmora
