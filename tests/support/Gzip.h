#pragma once
// Coded bodies for the tests of web replies: text as one gzip member, a zlib stream or raw
// deflate.

#include <zlib.h>

#include <string>

namespace velmora::test {

// windowBits as deflateInit2 takes them: 15 + 16 for gzip, 15 for zlib, -15 for raw deflate.
inline std::string Compressed(const std::string& text, int windowBits = 15 + 16) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string GzipText(const std::string& text) { return Compressed(text); }

}  // namespace velmora::test
