// A lookup's address read straight from its text gives the request that its parse gives, and
// every address that the short reading might read otherwise goes to the parser.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/qt/QtWebAddress.h"

namespace velmora {
namespace {

// The short reading, where it reads the address at all, agrees with the parser.
void ExpectSameAsParser(const std::string& address) {
    const std::optional<WebTarget> plain = PlainTargetOf(address);
    if (!plain) return;
    const QUrl url = ParseWebAddress(address);
    ASSERT_TRUE(IsWebAddress(url)) << address;
    const WebTarget parsed = TargetOf(url);
    EXPECT_EQ(plain->server, parsed.server) << address;
    EXPECT_EQ(plain->https, parsed.https) << address;
    EXPECT_EQ(plain->host, parsed.host) << address;
    EXPECT_EQ(plain->port, parsed.port) << address;
    EXPECT_EQ(plain->hostText, parsed.hostText) << address;
    EXPECT_EQ(plain->hostHeader, parsed.hostHeader) << address;
    EXPECT_EQ(plain->path, parsed.path) << address;
}

TEST(WebAddress, PlainAddressesReadAsTheParserReadsThem) {
    // Each is read without the parser, and gives what the parser gives.
    const std::vector<std::string> plain = {
        "http://127.0.0.1:41234/reg?c=00R12",
        "HTTP://WWW.Example.EDU/Path/Reg.ASP?Code=ab&Id=0A1B2C",
        "https://reg.example.edu/cgi-bin/lookup;v=2?id=1,2+3&x=:@~_-.",
        "http://a.b-c.example:8080",
        "https://example.edu?only=query",
        "http://example.edu/?",
        "http://example.edu//double//slash/",
        "http://10.0.0.255:80/x",
        "https://host9.example:443/a.b/c..d/.e",
    };
    for (const std::string& address : plain) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(PlainTargetOf(address).has_value());
        ExpectSameAsParser(address);
    }
    const WebTarget target = *PlainTargetOf("HTTP://WWW.Example.EDU?Code=A");
    EXPECT_EQ(target.server, "http://www.example.edu:80");
    EXPECT_EQ(target.hostHeader, "www.example.edu");
    EXPECT_EQ(target.path, "/?Code=A");

    // Each needs the parser (or is no web address at all).
    const std::vector<std::string> others = {
        "ftp://example.edu/", "file:///etc/passwd", "http:/example.edu/", "http://", "http:///x",
        "http://user:pw@example.edu/", "http://[::1]:80/", "http://example.edu:/", "http://example.edu:080/",
        "http://example.edu:0/", "http://example.edu:65536/", "http://example.edu:99999999/",
        "http://127.1/", "http://0x7f.0.0.1/", "http://010.0.0.1/", "http://256.0.0.1/", "http://1.2.3.4.5/",
        "http://1234/", "http://xn--nxasmq6b.example/", "http://-a.example/", "http://a-.example/",
        "http://a..example/", "http://example.edu./", "http://.example.edu/", "http://ex_ample.edu/",
        "http://example.edu/a b", "http://example.edu/%41", "http://example.edu/a#frag", "http://example.edu/\xE9",
        "http://example.edu/a/./b", "http://example.edu/a/../b", "http://example.edu/..", "http://example.edu/.",
        "http://example.edu/a\\b", "http://example.edu/a'b", "http://example.edu/a\"b", "http://example.edu/<a>",
        "http://example.edu/a|b", "http://example.edu/a{b}", "http://example.edu/a^b", "http://example.edu/a`b",
        "http://example.edu/[a]", "http://example.edu/a!b", "http://example.edu/a$b", "http://example.edu/a(b)",
        "http://example.edu/a*b", " http://example.edu/", "http://example.edu/\t", "http://exam ple.edu/",
    };
    for (const std::string& address : others) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(PlainTargetOf(address).has_value());
    }
}

TEST(WebAddress, AddressesOfEveryCharacterReadAsTheParserReadsThem) {
    // Addresses built of pieces and single characters of every kind at random: wherever the short
    // reading takes one, the parser gives the same request.
    const std::vector<std::string> heads = {"http://", "https://", "HTTP://", "hTtPs://"};
    const std::vector<std::string> hosts = {"127.0.0.1", "Example.EDU", "a-b.c9", "1.2.3.4", "x", "9.example",
                                            "www.EXAMPLE.com", "0.0.0.0", "255.255.255.255"};
    const std::vector<std::string> ports = {"", ":80", ":443", ":8080", ":1", ":65535"};
    std::string characters;
    for (int c = 1; c < 256; ++c) characters += static_cast<char>(c);
    std::mt19937 random(7);
    const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    int plain = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string address = heads[pick(heads.size())] + hosts[pick(hosts.size())] + ports[pick(ports.size())];
        const std::size_t length = pick(12);
        for (std::size_t i = 0; i < length; ++i) {
            // Mostly the characters of real addresses, now and then any character at all.
            static const std::string common = "/?=&.aZ09-_~:@,;+%";
            address += pick(8) == 0 ? characters[pick(characters.size())] : common[pick(common.size())];
        }
        if (PlainTargetOf(address)) ++plain;
        ExpectSameAsParser(address);
        if (HasFailure()) return;
    }
    EXPECT_GT(plain, 1000);  // the comparison above took place
}

}  // namespace
}  // namespace velmora
