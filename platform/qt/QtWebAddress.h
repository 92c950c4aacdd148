#pragma once
// Where a GET goes: what its connection, its request line and its Host header need of the
// address. Read through QUrl, or, for the plain form nearly every lookup has, straight from the
// address's text, which costs a small part of a parse and gives the same target.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct WebTarget {
    std::string server;     // "scheme://host:port" in lower case: the server a connection serves
    bool https = false;
    QString host;           // connected to, and the name the server's certificate must bear
    quint16 port = 0;
    QByteArray hostText;    // the host as a request names it: encoded, an IPv6 address in brackets
    QByteArray hostHeader;  // the Host header's value: hostText, and the port when the address has one
    QByteArray path;        // path and query as the request line gives them, "/" at the least

    bool operator==(const WebTarget&) const = default;
};

// Only plain web addresses are fetched: no files, no other protocols.
bool IsWebAddress(const QUrl& url);
bool IsHttps(const QUrl& url);

// The address as text (Windows-1252), parsed as the client takes it.
QUrl ParseWebAddress(std::string_view address);

// url must be a web address.
WebTarget TargetOf(const QUrl& url);

// The target of an address in the plain form: http or https; a host name of letters, digits,
// dots and hyphens in its usual form, or an IPv4 address in four decimal parts; a port without
// leading zeros; a path and query of letters, digits and "-._~/?=&:@,;+" only, without "." or
// ".." as a step. Any other address (user name, encoded characters, fragment, IPv6 address ...)
// gives nullopt and goes through the parser.
std::optional<WebTarget> PlainTargetOf(std::string_view address);

}  // namespace velmora
