#pragma once
// Where web registrations come from: the course setting "webcode" names a per-remote
// registration service (ours or the school's own) or a school-wide list (at a URL, in the local
// file WebReg.dat, or on our service by school code). Builds the addresses asked for.

#include <string>
#include <string_view>

namespace velmora {

// Our registration service. It answers a remote's registrations at
// <base>quilloraregistration/GetRegistered.aspx?c=<remote> and a school's list at
// <base>WebReg/<school code> (see the README).
inline constexpr const char* kRegistrationServiceHost = "registration.velmora.example";
inline constexpr const char* kRegistrationServiceBase = "https://registration.velmora.example/";

// The local school list, opened by this name in the program's working directory.
inline constexpr const char* kLocalSchoolListFile = "WebReg.dat";

enum class RegistrationSourceKind {
    DefaultService,  // empty, one character, or "SQL" and at most 5 characters
    CustomService,   // "SQL" followed by the start of the school's own service address
    ListAddress,     // an http:// or https:// address of a school-wide list
    LocalList,       // "local...": WebReg.dat
    SchoolCode,      // anything else: the school's list on our service
};

// The source a (trimmed) setting value names; prefixes are compared without regard to case.
RegistrationSourceKind RegistrationSourceFor(std::string_view webCode);

// True when the source answers one remote at a time (the sync dialog's rule: a value of at
// most one character counts as "SQL").
bool IsPerRemoteSource(std::string_view webCode);

// The source as the sync dialog names it: the service base for our service, the custom
// service's address start, or the setting value itself.
std::string RegistrationHostURL(std::string_view webCode, std::string_view serviceBase);

// The host name within a base address ("https://host/..." gives "host").
std::string HostOfURL(std::string_view url);

// Address of one remote's registrations at a per-remote service; the padded remote ID is
// percent-encoded.
std::string RemoteRegistrationURL(std::string_view webCode, std::string_view paddedRemoteId,
                                  std::string_view serviceBase);
// Address of a school-wide list (ListAddress and SchoolCode); the school code is percent-encoded.
std::string SchoolListURL(std::string_view webCode, std::string_view serviceBase);

// Every byte but the unreserved characters (letters, digits, "-", ".", "_", "~") as %XX.
std::string PercentEncode(std::string_view text);

// True for an http:// or https:// address (compared without regard to case) with a host part.
bool IsWebAddress(std::string_view url);

}  // namespace velmora
