/*
 * Decides whether a link is a plain http or https one and splits it into parts, working from the
 * outside in: length and characters first, then the scheme, then the authority, whose host is
 * checked as a bracketed IPv6 address or as a name. The first rule broken ends the reading with
 * its reason. Scheme detection for arbitrary sources and escaping for the log stand apart from
 * that path and accept text it would refuse.
 */
#include "platform/engine/WebLink.h"

#include <cctype>
#include <cstdio>
#include <utility>

namespace engine {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The character functions of the C library take unsigned char values; a negative char passed
// straight in would be undefined behaviour.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Four decimal parts of 0 to 255.
bool IsDottedIpv4(std::string_view text) {
    int parts = 0;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        // The limit of three digits also keeps the sum below at 999 or less, so it cannot
        // overflow.
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (!IsDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255 || ++parts > 4) return false;
        if (dot == std::string_view::npos) return parts == 4;
        text.remove_prefix(dot + 1);
    }
}

// Groups of one to four hex digits separated by ':'; the last may be a dotted IPv4 address when
// `ipv4Last` allows, counting as two groups. Returns the number of groups, or -1.
int Ipv6Groups(std::string_view text, bool ipv4Last) {
    // One side of a "::" may be empty: "::1" gives zero groups before the gap and one after it.
    if (text.empty()) return 0;
    int groups = 0;
    while (true) {
        const std::size_t colon = text.find(':');
        const std::string_view group = text.substr(0, colon);
        if (colon == std::string_view::npos && ipv4Last && IsDottedIpv4(group)) return groups + 2;
        // A leading, trailing or doubled colon leaves an empty group and is refused here.
        if (group.empty() || group.size() > 4) return -1;
        for (char c : group) {
            if (!IsHexDigit(c)) return -1;
        }
        ++groups;
        if (colon == std::string_view::npos) return groups;
        text.remove_prefix(colon + 1);
    }
}

// Eight groups, or fewer with one "::" standing for the rest; no zone ("%eth0").
bool IsIpv6(std::string_view text) {
    const std::size_t gap = text.find("::");
    if (gap == std::string_view::npos) return Ipv6Groups(text, true) == 8;
    // Searching from the second colon of the gap also catches ":::", where two gaps overlap.
    if (text.find("::", gap + 1) != std::string_view::npos) return false;
    const int before = Ipv6Groups(text.substr(0, gap), false);
    const int after = Ipv6Groups(text.substr(gap + 2), true);
    // The gap stands for at least one group, so at most seven may be written out: "2001:db8::1"
    // has two and one, which leaves five for the gap.
    return before >= 0 && after >= 0 && before + after <= 7;
}

// Labels of letters, digits, '-' and '_' joined by dots, each at most 63 long and not starting
// with '-'; one dot may end the name.
bool IsDomainName(std::string_view host) {
    // The final dot goes before the length is checked, so it does not count towards the 253. A
    // lone "." is kept and then fails for its empty label.
    if (host.size() > 1 && host.back() == '.') host.remove_suffix(1);
    if (host.empty() || host.size() > 253) return false;
    while (true) {
        const std::size_t dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-') return false;
        for (char c : label) {
            if (!IsAlnum(c) && c != '-' && c != '_') return false;
        }
        if (dot == std::string_view::npos) return true;
        host.remove_prefix(dot + 1);
    }
}

bool IsPort(std::string_view port) {
    if (port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return value <= 65535;
}

// Returns the reason for refusal, or empty text when the authority is good. The host is stored
// before the port is checked, so on failure `parts` may be half filled; the caller passes a
// scratch object for that reason.
std::string AuthorityProblem(std::string_view authority, WebLinkParts& parts) {
    // This comes before the split at ':', or "user:secret@host" would be taken for the host "user"
    // with a bad port.
    if (authority.find('@') != std::string_view::npos) return "credentials in the link";
    std::string_view port;
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return "an IPv6 address without its closing ']'";
        if (!IsIpv6(authority.substr(1, close - 1))) return "a malformed IPv6 address";
        // After the bracket there may be nothing, or a ':' that starts the port.
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return "characters after the IPv6 address";
        hasPort = !rest.empty();
        if (hasPort) port = rest.substr(1);
        parts.host = std::string(authority.substr(0, close + 1));
    } else {
        const std::size_t colon = authority.find(':');
        const std::string_view host = authority.substr(0, colon);
        if (host.empty()) return "no host";
        if (colon != std::string_view::npos) {
            hasPort = true;
            port = authority.substr(colon + 1);
            if (port.find(':') != std::string_view::npos) {
                return "more than one ':' in the host (an IPv6 address goes in brackets)";
            }
        }
        // A dotted IPv4 address passes this test too, as a name whose labels are all digits.
        if (!IsDomainName(host)) return "a malformed host";
        parts.host = std::string(host);
    }
    if (hasPort && !IsPort(port)) return "a malformed port";
    parts.port = std::string(port);
    return {};
}

}  // namespace

Problem ReadWebLink(std::string_view url, WebLinkParts& parts) {
    // Cleared first, so the caller never sees parts of an earlier link after a refusal.
    parts = {};
    if (url.empty()) return Problem("an empty link");
    if (url.size() > kMaxWebLinkBytes) {
        return Problem("longer than " + std::to_string(kMaxWebLinkBytes) + " characters");
    }
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) {
            return Problem("a space, a control character or a character outside ASCII");
        }
        if (c == '\\') return Problem("a backslash");
    }
    const std::size_t colon = url.find(':');
    // Without a colon this takes the whole text; the test below looks at the missing colon first.
    const std::string scheme = Lower(url.substr(0, colon));
    if (colon == std::string_view::npos || (scheme != "http" && scheme != "https")) {
        return Problem("not an http or https link");
    }
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return Problem("no '//' after the scheme");
    rest.remove_prefix(2);
    const std::size_t end = rest.find_first_of("/?#");
    WebLinkParts read;
    read.scheme = scheme;
    if (std::string why = AuthorityProblem(rest.substr(0, end), read); !why.empty()) {
        return Problem(std::move(why));
    }
    if (end != std::string_view::npos) read.rest = std::string(rest.substr(end));
    // Handed over only once every check has passed, so a refused link leaves `parts` empty.
    parts = std::move(read);
    return {};
}

Problem WebLinkProblem(std::string_view url) {
    WebLinkParts parts;
    return ReadWebLink(url, parts);
}

std::string SchemeOf(std::string_view source) {
    const std::size_t colon = source.find("://");
    if (colon == std::string_view::npos || colon == 0) return {};
    if (std::isalpha(static_cast<unsigned char>(source[0])) == 0) return {};
    for (char c : source.substr(0, colon)) {
        if (!IsAlnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return Lower(source.substr(0, colon));
}

std::string LoggableLink(std::string_view url) {
    constexpr std::size_t kShown = 200;
    std::string shown;
    for (char c : url.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            // Room for a backslash, 'x', two hex digits and the terminator: a newline becomes
            // \x0a.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    // The limit counts characters of the link, not of the output, where an escaped one takes four
    // places.
    if (url.size() > kShown) shown += "... (" + std::to_string(url.size()) + " characters)";
    return shown;
}

}  // namespace engine
