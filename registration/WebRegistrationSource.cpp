/*
 * Sorts the course's "webcode" setting into one registration source kind and builds the addresses
 * to ask. RegistrationSourceFor makes that decision, and the other functions call it and branch on
 * its result, so changing the order of its tests changes every address built. Remote IDs and
 * school codes pass through PercentEncode before they are joined into an address. IsWebAddress
 * tells whether a built address has a scheme and a host.
 */
#include "registration/WebRegistrationSource.h"

#include "core/Text.h"

namespace velmora {

namespace {

// A text shorter than the prefix fails before any compare.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && IsSameText(text.substr(0, prefix.size()), prefix);
}

std::string_view AfterScheme(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithNoCase(url, scheme)) return url.substr(scheme.size());
    }
    return {};
}

}  // namespace

RegistrationSourceKind RegistrationSourceFor(std::string_view webCode) {
    const std::string value = Trim(webCode);
    // The order of tests matters. For example, "SQL" and "sqlab" (5 characters) give
    // DefaultService, while "SQL" followed by an address start gives CustomService. Any value of
    // at most one character is decided before all other tests.
    if (value.size() <= 1) return RegistrationSourceKind::DefaultService;
    if (StartsWithNoCase(value, "SQL")) {
        return value.size() <= 5 ? RegistrationSourceKind::DefaultService
                                 : RegistrationSourceKind::CustomService;
    }
    // Because this is tested after "SQL", a value starting with "SQL" never counts as a list
    // address.
    if (StartsWithNoCase(value, "http://") || StartsWithNoCase(value, "https://"))
        return RegistrationSourceKind::ListAddress;
    if (StartsWithNoCase(value, "local")) return RegistrationSourceKind::LocalList;
    return RegistrationSourceKind::SchoolCode;
}

bool IsPerRemoteSource(std::string_view webCode) {
    const RegistrationSourceKind kind = RegistrationSourceFor(webCode);
    return kind == RegistrationSourceKind::DefaultService || kind == RegistrationSourceKind::CustomService;
}

std::string RegistrationHostURL(std::string_view webCode, std::string_view serviceBase) {
    switch (RegistrationSourceFor(webCode)) {
    case RegistrationSourceKind::DefaultService: return std::string(serviceBase);
    // Drops the three characters "SQL" (in any case) and trims the rest, which is the start of the
    // school's own service address.
    case RegistrationSourceKind::CustomService: return Trim(Trim(webCode).substr(3));
    default: return Trim(webCode);
    }
}

std::string HostOfURL(std::string_view url) {
    std::string_view rest = AfterScheme(url);
    // Without a scheme, the address comes back whole.
    if (rest.empty()) return std::string(url);
    return std::string(rest.substr(0, rest.find('/')));
}

std::string RemoteRegistrationURL(std::string_view webCode, std::string_view paddedRemoteId,
                                  std::string_view serviceBase) {
    const std::string remote = PercentEncode(paddedRemoteId);
    if (RegistrationSourceFor(webCode) == RegistrationSourceKind::CustomService) {
        // The setting ends with whatever must precede the remote ID, such as a query key.
        return Trim(Trim(webCode).substr(3)) + remote;
    }
    // Every kind other than CustomService gets our service's path. serviceBase must end with "/"
    // for this join.
    return std::string(serviceBase) + "quilloraregistration/GetRegistered.aspx?c=" + remote;
}

std::string SchoolListURL(std::string_view webCode, std::string_view serviceBase) {
    const std::string value = Trim(webCode);
    if (RegistrationSourceFor(value) == RegistrationSourceKind::ListAddress) return value;
    // Every kind other than ListAddress is treated as a school code here.
    return std::string(serviceBase) + "WebReg/" + PercentEncode(value);
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            // The high half of the byte is written first, then the low half. A space (0x20)
            // becomes "%20". The unsigned cast keeps bytes above 127 from indexing with a negative
            // value.
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

bool IsWebAddress(std::string_view url) {
    const std::string_view rest = AfterScheme(url);
    return !rest.empty() && rest.front() != '/';
}

}  // namespace velmora
