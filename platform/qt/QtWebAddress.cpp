/*
 * Turns a web address into what a GET needs for its connection, request line and Host header.
 * ParseWebAddress and IsWebAddress accept an address through QUrl, and TargetOf reads the target
 * from it. PlainTargetOf instead checks the text itself against a narrow form and builds the same
 * fields directly, giving nullopt for anything else. The helpers in the unnamed namespace are the
 * checks of that form.
 */
#include "platform/qt/QtWebAddress.h"

#include <charconv>

#include "core/Text.h"
#include "platform/qt/QtText.h"

namespace velmora {

namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Characters the parser keeps as they are in a path and a query.
bool IsPlainPathCharacter(char c) {
    if (IsLower(c) || (c >= 'A' && c <= 'Z') || IsDigit(c)) return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '/': case '?': case '=': case '&': case ':': case '@':
    case ',': case ';': case '+':
        return true;
    default:
        return false;
    }
}

// A decimal number of 1 to 5 digits, at most highest, without a leading zero (0 itself only where
// zero is allowed); -1 when it is not one.
long PlainNumber(std::string_view text, long highest, bool zero) {
    // At most 5 digits keeps the value within 99999, so the long cannot overflow before the range
    // check. "08" and "" are rejected, and "0" is accepted only where zero is allowed.
    if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0')) return -1;
    long value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    if (value > highest || (value == 0 && !zero)) return -1;
    return value;
}

// Four decimal parts of 0 to 255 without leading zeros, the form the parser writes them in.
bool IsPlainIPv4(std::string_view host) {
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = part < 3 ? host.find('.') : host.size();
        if (dot == std::string_view::npos || PlainNumber(host.substr(0, dot), 255, true) < 0) return false;
        host.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    return host.empty();
}

// Labels of letters, digits and inner hyphens, not a coded international name, the last one
// beginning with a letter (numbers may be read as an address); host is in lower case.
bool IsPlainHostName(std::string_view host) {
    // With no dot, rfind gives npos and npos + 1 wraps to 0, so last is the whole host. A trailing
    // dot leaves last empty and fails.
    const std::string_view last = host.substr(host.rfind('.') + 1);
    if (host.size() > 253 || last.empty() || !IsLower(last.front())) return false;
    std::size_t start = 0;
    // Each pass takes the label up to the next dot. After the last label, start becomes size + 1
    // and the loop ends; a leading or doubled dot yields an empty label and fails.
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            label.substr(0, 4) == "xn--")
            return false;
        for (char c : label)
            if (!IsLower(c) && !IsDigit(c) && c != '-') return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool IsHttps(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QUrl ParseWebAddress(std::string_view address) {
    return QUrl(FromCp1252(address), QUrl::TolerantMode);
}

WebTarget TargetOf(const QUrl& url) {
    WebTarget target;
    target.https = IsHttps(url);
    target.host = url.host();
    // Without a port in the address, port() returns the scheme's default, 443 or 80.
    target.port = static_cast<quint16>(url.port(target.https ? 443 : 80));
    target.server = (target.https ? "https://" : "http://") + url.host().toLower().toStdString() + ':' +
                    std::to_string(target.port);
    // An IPv6 address goes in brackets.
    target.hostText = url.host(QUrl::FullyEncoded).toLatin1();
    if (target.hostText.contains(':')) target.hostText = "[" + target.hostText + "]";
    target.hostHeader = target.hostText;
    if (url.port() != -1) target.hostHeader += ":" + QByteArray::number(url.port());
    target.path = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.path.isEmpty()) target.path = "/";
    if (url.hasQuery()) target.path.append('?').append(url.query(QUrl::FullyEncoded).toLatin1());
    return target;
}

std::optional<WebTarget> PlainTargetOf(std::string_view address) {
    WebTarget target;
    std::string_view rest = address;
    const auto startsWith = [&rest](std::string_view prefix) { return LowerCase(rest.substr(0, prefix.size())) == prefix; };
    if (startsWith("https://")) {
        target.https = true;
        rest.remove_prefix(8);
    } else if (startsWith("http://")) {
        rest.remove_prefix(7);
    } else {
        return std::nullopt;
    }

    // host[:port]
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != '/' && rest[end] != '?') ++end;
    // The authority runs to the first '/' or '?'. A '#' or '@' stays in it and fails the host
    // checks below.
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);
    long port = -1;
    if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        // The first colon splits off the port. "a.org:8080" gives 8080, while "a.org:", "a.org:0",
        // "a.org:080" and a second colon give -1 and so nullopt.
        port = PlainNumber(authority.substr(colon + 1), 65535, false);
        if (port < 0) return std::nullopt;
        authority = authority.substr(0, colon);
    }
    const std::string host = LowerCase(authority);
    if (!IsPlainIPv4(host) && !IsPlainHostName(host)) return std::nullopt;

    // Path and query.
    for (char c : rest)
        if (!IsPlainPathCharacter(c)) return std::nullopt;
    const std::string_view path = rest.substr(0, rest.find('?'));
    for (std::size_t at = 0; at < path.size(); ++at) {
        if (path[at] != '/') continue;
        // A step runs from after a slash to the next slash or the end, since substr clamps the
        // npos length. "/a/../b" finds ".." and is rejected, "/a..b" is not, and the query is
        // never checked.
        const std::string_view step = path.substr(at + 1, path.find('/', at + 1) - (at + 1));
        if (step == "." || step == "..") return std::nullopt;
    }

    // Built with one allocation for each part: a lookup costs no temporary strings.
    target.port = static_cast<quint16>(port >= 0 ? port : target.https ? 443 : 80);
    // A port has at most five digits, so eight chars hold it.
    char digits[8];
    const std::size_t digitCount =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, target.port).ptr - digits);
    const std::string_view scheme = target.https ? "https://" : "http://";
    target.server.reserve(scheme.size() + host.size() + 1 + digitCount);
    target.server.append(scheme).append(host).append(1, ':').append(digits, digitCount);
    const auto size = [](std::size_t n) { return static_cast<qsizetype>(n); };
    target.hostText = QByteArray(host.data(), size(host.size()));
    // host:port, as the server's name ends.
    target.hostHeader = port >= 0 ? QByteArray(target.server.data() + scheme.size(), size(target.server.size() - scheme.size()))
                                  : target.hostText;
    target.host = QString::fromLatin1(host.data(), size(host.size()));
    const bool slash = rest.empty() || rest.front() == '?';
    target.path.reserve(size(rest.size()) + 1);
    if (slash) target.path.append('/');
    target.path.append(rest.data(), size(rest.size()));
    return target;
}

}  // namespace velmora
