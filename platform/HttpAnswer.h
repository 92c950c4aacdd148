#pragma once
// One HTTP/1.1 answer read off the bytes of its connection, however they are split: the status
// line and headers (after any interim 1xx answers), then the body in its framing (a length,
// chunks, or up to the close of the connection) and its content coding (gzip, deflate). Only an
// answer whose framing and coding both came to their end is whole; the same bytes give the same
// verdict whichever way they arrive.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// How far the answer read from a connection has come.
enum class HttpReadState {
    Reading,   // more bytes are needed
    Redirect,  // a redirect with a Location: the body is not read
    Whole,     // the answer came whole
    Broken,    // the answer can never be whole: malformed, cut short, coded wrong, or refused
    TooLarge,  // the body (as it inflates) grew, or was announced to grow, past the cap
};

class HttpAnswerReader {
public:
    // The status line and headers of one answer, interim answers before it included.
    static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

    // cap: the most the body may bring once inflated. throughProxy: the request went to a web
    // proxy as a full address, so the proxy may answer in the service's place.
    HttpAnswerReader(unsigned long long cap, bool throughProxy);
    ~HttpAnswerReader();
    HttpAnswerReader(const HttpAnswerReader&) = delete;
    HttpAnswerReader& operator=(const HttpAnswerReader&) = delete;

    // Reads the next bytes of the connection. Once the state is no longer Reading, further
    // bytes are not read (they count as left over).
    HttpReadState Feed(std::string_view bytes);
    // The connection ended. closed: the server closed it; false when it was reset or failed,
    // so that an answer running up to the end of the connection is not taken as whole.
    HttpReadState Ended(bool closed);

    // Some byte of an answer has come (an interim answer counts).
    bool Started() const { return started_; }
    // After a whole answer: the connection may carry the next request (HTTP/1.1, not told to
    // close, its body framed by a length or chunks, and nothing sent beyond the answer).
    bool KeepsConnection() const;
    int Status() const { return status_; }
    const std::string& Location() const { return location_; }
    std::string TakeBody() { return std::move(body_); }

private:
    class Inflater;
    enum class Part { Status, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };
    enum class Framing { Length, Chunked, Close };

    HttpReadState Parse(std::string_view data, std::size_t& at);
    bool NextLine(std::string_view data, std::size_t& at, std::string_view& line, bool header);
    HttpReadState HeadersEnded();
    HttpReadState TakeBody(std::string_view bytes);
    HttpReadState Finish();
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;

    unsigned long long cap_;
    bool throughProxy_;
    std::string pending_;  // bytes received but not yet read (a line not yet whole)
    std::size_t leftover_ = 0;  // bytes received after the answer's end
    HttpReadState state_ = HttpReadState::Reading;
    Part part_ = Part::Status;
    bool started_ = false;
    bool broken_ = false;
    int status_ = 0;
    int version_ = 0;  // 10 for HTTP/1.0, 11 for HTTP/1.1 and later
    std::vector<std::pair<std::string, std::string>> headers_;  // names lower-cased
    std::size_t headerBytes_ = 0;
    Framing framing_ = Framing::Close;
    unsigned long long remaining_ = 0;  // of the body's length, or of the current chunk
    std::unique_ptr<Inflater> inflater_;
    std::string location_;
    std::string body_;
};

}  // namespace velmora
