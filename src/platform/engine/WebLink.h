#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The longest link handed to the system; real store, privacy and promotion links are far shorter.
inline constexpr std::size_t kMaxWebLinkBytes = 2048;

// Why `url` is not a link the game may hand to the system's opener; empty when it is one.
//
// A web link is printable ASCII (anything else percent-encoded), at most kMaxWebLinkBytes long,
// with no backslash (some readers take it for a slash, others for part of the host). Its scheme
// is http or https in any case, followed by "//" and an authority that is a host and an optional
// port: no user name or password, a host that is a domain name (labels of letters, digits, '-'
// and '_', not starting with '-'), a dotted IPv4 address or a bracketed IPv6 address without a
// zone, and a port of at most 65535.
std::string WebLinkProblem(std::string_view url);

// `url` as a log line may show it: characters outside printable ASCII as \xNN, so a link cannot
// forge a line of its own, and cut short past 200 characters.
std::string LoggableLink(std::string_view url);

}  // namespace engine
