#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/engine/Problem.h"

namespace engine {

// The longest link handed to the system; real store, privacy and promotion links are far shorter.
inline constexpr std::size_t kMaxWebLinkBytes = 2048;

// A web link's parts, as the game reads them.
struct WebLinkParts {
    std::string scheme;  // "http" or "https", in lower case whatever the link's case
    std::string host;    // as written; an IPv6 address in its brackets
    std::string port;    // empty when the link names none
    std::string rest;    // the path, query and fragment: from the first '/', '?' or '#' on
};

// The one reader of a URL's parts: why `url` is not a link the game may hand to the system's
// opener, or nothing, with its parts in `parts`.
//
// A web link is printable ASCII (anything else percent-encoded), at most kMaxWebLinkBytes long,
// with no backslash (some readers take it for a slash, others for part of the host). Its scheme
// is http or https in any case, followed by "//" and an authority that is a host and an optional
// port: no user name or password, a host that is a domain name (labels of letters, digits, '-'
// and '_', not starting with '-'), a dotted IPv4 address or a bracketed IPv6 address without a
// zone, and a port of at most 65535.
Problem ReadWebLink(std::string_view url, WebLinkParts& parts);
// The same when only the verdict counts.
Problem WebLinkProblem(std::string_view url);

// The scheme of a URL ("scheme://…", the scheme a letter and then letters, digits, '+', '-' or
// '.'), in lower case; empty when `source` names no URL (a file's path, for one).
std::string SchemeOf(std::string_view source);
// Whether `source` names a URL rather than a file.
inline bool NamesUrl(std::string_view source) { return !SchemeOf(source).empty(); }

// `url` as a log line may show it: characters outside printable ASCII as \xNN, so a link cannot
// forge a line of its own, and cut short past 200 characters.
std::string LoggableLink(std::string_view url);

}  // namespace engine
