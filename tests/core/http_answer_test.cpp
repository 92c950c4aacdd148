// The web reply reader on byte streams: every framing and coding, each stream cut at every
// offset and split at every point. A stream must read the same however its bytes arrive, and a
// cut one must never read as whole unless it ends at a close that the body runs up to.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/HttpAnswer.h"
#include "tests/support/Gzip.h"

namespace velmora {
namespace {

using State = HttpReadState;
using test::Compressed;
using test::GzipText;

constexpr unsigned long long kCap = 1 << 20;

struct Verdict {
    State state;
    std::string body;  // with Whole
    bool operator==(const Verdict&) const = default;
};

void PrintTo(const Verdict& v, std::ostream* os) {
    *os << "{state " << static_cast<int>(v.state) << ", body \"" << v.body << "\"}";
}

// Reads pieces, then the connection's end (closed or reset) when the answer still reads on.
Verdict Read(const std::vector<std::string_view>& pieces, bool closed = true,
             unsigned long long cap = kCap) {
    HttpAnswerReader reader(cap, false);
    State state = State::Reading;
    for (std::string_view piece : pieces) state = reader.Feed(piece);
    if (state == State::Reading) state = reader.Ended(closed);
    return {state, state == State::Whole ? reader.TakeBody() : std::string()};
}

struct Row {
    const char* rule;
    std::string stream;
    Verdict whole;  // the verdict on the whole stream
    // For a body that runs up to the close: where it starts (npos for any other framing).
    std::size_t closeBodyAt = std::string::npos;
    bool coded = false;  // such a body is coded: cut, it reads only as empty (closed at its start)
};

std::string Hex(std::size_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", n);
    return text;
}

std::vector<Row> Rows() {
    const std::string reply = "i\t000000AB\tAnn\tSmith\tS12\r\n";
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const auto length = [](const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n"; };
    const std::string gzip = GzipText(reply);
    const std::string twoMembers = GzipText("i\t000000AB\tAnn\t") + GzipText("Smith\tS12\r\n");
    const std::string zlib = Compressed(reply, 15);
    const std::string raw = Compressed(reply, -15);
    const std::string eve = "i\t000000AB\tEve\tEvil\t666\r\n";
    const std::string closeHead = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    const std::string gzipCloseHead = "HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n";
    return {
        {"Content-Length", ok + length(reply) + "\r\n" + reply, {State::Whole, reply}},
        {"Content-Length 0", ok + "Content-Length: 0\r\n\r\n", {State::Whole, ""}},
        {"chunked, with an extension and a trailer",
         ok + "Transfer-Encoding: chunked\r\n\r\n5;x=1\r\n" + reply.substr(0, 5) + "\r\n" +
             Hex(reply.size() - 5) + "\r\n" + reply.substr(5) + "\r\n0\r\nX-Trailer: y\r\n\r\n",
         {State::Whole, reply}},
        {"close-delimited", closeHead + reply, {State::Whole, reply}, closeHead.size()},
        {"gzip", ok + "Content-Encoding: gzip\r\n" + length(gzip) + "\r\n" + gzip, {State::Whole, reply}},
        {"gzip, two members", ok + "Content-Encoding: gzip\r\n" + length(twoMembers) + "\r\n" + twoMembers,
         {State::Whole, reply}},
        {"gzip, bytes after its end",
         ok + "Content-Encoding: gzip\r\n" + length(gzip + eve) + "\r\n" + gzip + eve, {State::Broken, ""}},
        {"gzip, chunked", ok + "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + "a\r\n" +
                              gzip.substr(0, 10) + "\r\n" + Hex(gzip.size() - 10) + "\r\n" + gzip.substr(10) +
                              "\r\n0\r\n\r\n",
         {State::Whole, reply}},
        {"gzip, close-delimited", gzipCloseHead + gzip, {State::Whole, reply}, gzipCloseHead.size(), true},
        {"deflate (zlib)", ok + "Content-Encoding: deflate\r\n" + length(zlib) + "\r\n" + zlib, {State::Whole, reply}},
        {"deflate (raw)", ok + "Content-Encoding: deflate\r\n" + length(raw) + "\r\n" + raw, {State::Whole, reply}},
        {"interim answers", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + ok +
                                length(reply) + "\r\n" + reply,
         {State::Whole, reply}},
        {"an upgrade", "HTTP/1.1 101 Switching Protocols\r\n\r\n" + ok + length(reply) + "\r\n" + reply,
         {State::Broken, ""}},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", {State::Redirect, ""}},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", {State::Whole, ""}},
        {"lengths that differ", ok + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", {State::Broken, ""}},
        {"announced past the cap", ok + "Content-Length: " + std::to_string(kCap + 1) + "\r\n\r\n",
         {State::TooLarge, ""}},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", {State::Broken, ""}},
    };
}

TEST(HttpAnswerReader, WholeStreamsReadTheSameSplitAnywhere) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.rule);
        const std::string& s = row.stream;
        EXPECT_EQ(Read({s}), row.whole);
        for (std::size_t at = 0; at <= s.size(); ++at) {
            SCOPED_TRACE(at);
            ASSERT_EQ(Read({std::string_view(s).substr(0, at), std::string_view(s).substr(at)}), row.whole);
        }
        std::vector<std::string_view> bytes;
        for (std::size_t at = 0; at < s.size(); ++at) bytes.push_back(std::string_view(s).substr(at, 1));
        EXPECT_EQ(Read(bytes), row.whole);
    }
}

TEST(HttpAnswerReader, CutStreamsAreNeverWholeUnlessClosedInABodyThatRunsToTheClose) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.rule);
        const std::string& s = row.stream;
        for (std::size_t at = 0; at < s.size(); ++at) {
            SCOPED_TRACE(at);
            const std::string_view cut = std::string_view(s).substr(0, at);
            const Verdict closed = Read({cut}, true);
            // A reset never leaves an answer whole.
            ASSERT_NE(Read({cut}, false).state, State::Whole);
            if (row.closeBodyAt != std::string::npos && at >= row.closeBodyAt && !row.coded)
                ASSERT_EQ(closed, (Verdict{State::Whole, s.substr(row.closeBodyAt, at - row.closeBodyAt)}));
            else if (row.closeBodyAt != std::string::npos && at == row.closeBodyAt)
                ASSERT_EQ(closed, (Verdict{State::Whole, ""}));
            else
                ASSERT_NE(closed.state, State::Whole);
        }
    }
}

// Whether the connection may carry the next request after a whole answer.
TEST(HttpAnswerReader, KeepsTheConnectionOnlyAfterACleanlyFramedAnswer) {
    struct Case {
        const char* how;
        std::string stream;
        bool keeps;
    };
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true},
        {"chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", true},
        {"told to close", "HTTP/1.1 200 OK\r\nConnection: keep-alive, Close\r\nContent-Length: 2\r\n\r\nok", false},
        {"HTTP/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", false},
        {"bytes beyond the answer", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200 OK\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        HttpAnswerReader reader(kCap, false);
        ASSERT_EQ(reader.Feed(c.stream), State::Whole);
        EXPECT_EQ(reader.KeepsConnection(), c.keeps);
        EXPECT_EQ(reader.TakeBody(), "ok");
    }
    // A body that runs up to the close uses the connection up.
    HttpAnswerReader closing(kCap, false);
    closing.Feed("HTTP/1.1 200 OK\r\n\r\nok");
    EXPECT_EQ(closing.Ended(true), State::Whole);
    EXPECT_FALSE(closing.KeepsConnection());
}

// Interim answers count toward the limit on the head: an endless run of them is broken off
// within the limit, not read for ever.
TEST(HttpAnswerReader, EndlessInterimAnswersAreBrokenOff) {
    HttpAnswerReader reader(kCap, false);
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    std::size_t fed = 0;
    State state = State::Reading;
    while (state == State::Reading && fed < 16 * HttpAnswerReader::kMaxHeaderBytes) {
        state = reader.Feed(interim);
        fed += interim.size();
    }
    EXPECT_EQ(state, State::Broken);
    EXPECT_LE(fed, HttpAnswerReader::kMaxHeaderBytes + interim.size());
}

// The cap counts the body as it inflates, and reading stops as soon as it is passed.
TEST(HttpAnswerReader, CapStopsAnInflatingBodyAtOnce) {
    const std::string zeros = Compressed(std::string(8 << 20, '\0'));
    const std::string stream = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                               std::to_string(zeros.size()) + "\r\n\r\n" + zeros;
    for (unsigned long long cap : {1ULL << 20, (8ULL << 20) - 1}) {
        SCOPED_TRACE(cap);
        HttpAnswerReader reader(cap, false);
        std::size_t fed = 0;
        State state = State::Reading;
        for (; state == State::Reading && fed < stream.size(); fed += 1024)
            state = reader.Feed(std::string_view(stream).substr(fed, 1024));
        EXPECT_EQ(state, State::TooLarge);
        // Zeros shrink about a thousandfold: no more than the cap's share was read.
        EXPECT_LE(fed, cap / 1000 + 2048);
    }
    HttpAnswerReader fits(8ULL << 20, false);
    EXPECT_EQ(fits.Feed(stream), State::Whole);
    EXPECT_EQ(fits.TakeBody().size(), 8u << 20);
}

// A proxy that will not carry the request has not let it reach the service.
TEST(HttpAnswerReader, ProxyRefusalIsNoAnswer) {
    const std::string refusal = "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(HttpAnswerReader(kCap, true).Feed(refusal), State::Broken);
    EXPECT_EQ(HttpAnswerReader(kCap, false).Feed(refusal), State::Whole);
}


}  // namespace
}  // namespace velmora
