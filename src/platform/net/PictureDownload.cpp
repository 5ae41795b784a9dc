#include "platform/net/PictureDownload.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

// Only the two picture formats a promotion picture may come in are compiled in: every other
// decoder's code is left out, so a hostile file can reach nothing else.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
// The JPEG decoder's bit reader, once a marker cuts a scan short, may shift its zero fill bits
// by 32 places: undefined in C, yet the value shifted is always 0, so no pixel or memory depends
// on it. No check before decoding can foresee it, so the sanitizers' shift check is off for the
// decoder's code alone (clang builds; every other check stays on).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("shift-exponent"))), apply_to = function)
#endif
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

namespace net {
namespace {

Picture Failed(PictureResult result, std::string error) {
    Picture p;
    p.result = result;
    p.error = std::move(error);
    return p;
}

// What the web client's outcome means for a picture. A link or redirect that the URL rule refuses
// counts as a protocol error: the network is fine, the server (or the link set for it) answered
// against the rules, as with an error status; it clears the picture as a bad answer would.
Picture FromResponse(HttpResponse response) {
    switch (response.outcome) {
        case HttpOutcome::Ok:
            return DecodePicture(response.body);
        case HttpOutcome::ConnectionError:
            return Failed(PictureResult::ConnectionError, std::move(response.error));
        case HttpOutcome::DataError:
            return Failed(PictureResult::DataProcessingError, std::move(response.error));
        case HttpOutcome::ProtocolError:
        case HttpOutcome::Refused:
        case HttpOutcome::NotModified:  // never asked for: no ETag is sent
        case HttpOutcome::Cancelled:
            break;
    }
    return Failed(PictureResult::ProtocolError, std::move(response.error));
}

// What is wrong with a JPEG's Huffman tables, or empty when nothing is (or it is no JPEG). The
// decoder trusts them in two ways a damaged or hostile file breaks, so such a file is refused
// before the decoder sees it:
// - it fills its fixed tables from a table's counts without checking their total, and more than
//   the 256 codes a table has room for would write past them;
// - it decodes a scan with whatever table slots the scan names, and a slot no table was defined
//   for holds whatever memory held before: decoding with it reads outside the table.
// The walk reads markers as the decoder does (fill bytes, padding between segments, stuffed bytes
// and restart markers in the scan data), so it meets at least every table and scan the decoder
// would; a byte past the end reads as 0, as it does for the decoder.
std::string JpegTableProblem(std::string_view bytes) {
    const auto at = [&bytes](std::size_t i) -> unsigned {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
    };
    // The start of the picture, after any fill bytes; anything else is no JPEG.
    std::size_t pos = 0;
    if (at(pos) != 0xFF) return {};
    while (pos < bytes.size() && at(pos) == 0xFF) ++pos;
    if (at(pos++) != 0xD8) return {};
    bool defined[2][4] = {};  // by class (0 for DC, 1 for AC) and slot
    bool progressive = false;
    while (pos < bytes.size()) {
        if (at(pos) != 0xFF) {  // scan data, or padding between segments
            ++pos;
            continue;
        }
        while (pos < bytes.size() && at(pos) == 0xFF) ++pos;
        const unsigned marker = at(pos++);
        if (marker == 0xD9) return {};  // the end of the picture
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        const std::size_t length = at(pos) << 8 | at(pos + 1);
        if (marker == 0xC2) progressive = true;
        if (marker == 0xC4) {
            // Tables follow one another: a class-and-slot byte, 16 counts, then the codes.
            std::size_t table = pos + 2;
            while (table < pos + length) {
                const unsigned kind = at(table) >> 4, slot = at(table) & 15;
                unsigned codes = 0;
                for (std::size_t i = 0; i < 16; ++i) codes += at(table + 1 + i);
                if (codes > 256) return "a Huffman table of the JPEG holds more than 256 codes";
                if (kind < 2 && slot < 4) defined[kind][slot] = true;
                table += 17 + codes;
            }
        }
        if (marker == 0xDA) {
            // The components, each with its slots (DC, then AC), then the spectral range and the
            // approximation bits. A progressive scan of the first coefficient uses only its DC
            // slot, and only on its first pass; one of the others, only its AC slot.
            const unsigned count = at(pos + 2);
            const std::size_t range = pos + 3 + 2 * std::size_t{count};
            const bool firstCoefficient = at(range) == 0;
            const bool firstPass = (at(range + 2) >> 4) == 0;
            const bool usesDc = !progressive || (firstCoefficient && firstPass);
            const bool usesAc = !progressive || !firstCoefficient;
            for (unsigned i = 0; i < count; ++i) {
                const unsigned dc = at(pos + 4 + 2 * i) >> 4, ac = at(pos + 4 + 2 * i) & 15;
                if (dc > 3 || ac > 3) continue;  // the decoder refuses these slots itself
                if ((usesDc && !defined[0][dc]) || (usesAc && !defined[1][ac])) {
                    return "a scan of the JPEG names a Huffman table it never defines";
                }
            }
        }
        pos += std::max<std::size_t>(length, 2);
    }
    return {};
}

// What the walk over a PNG's chunks found.
struct PngChunks {
    // False when a chunk before the end claims more data than the file holds. The decoder would
    // grow its buffer to that length (up to 2 GB for a file of a hundred bytes) before it finds
    // the data missing and fails; such a file is refused first.
    bool whole = true;
    // A PNG's picture data may be split over data chunks of any length, none too. The decoder
    // copies each chunk's data into a buffer it grows as it needs, and for an empty first chunk
    // it copies from nothing into no buffer yet, which is undefined (an optimizer may then drop
    // its later check for a missing buffer). Leaving the empty chunks out changes no pixel: this
    // is the picture without them, when it has any.
    std::optional<std::string> withoutEmptyData;
};

// Walks the chunks as the decoder reads them, up to the end chunk; nothing for what is no PNG.
PngChunks ReadPngChunks(std::string_view bytes) {
    constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
    constexpr std::size_t kHeader = 8;  // a chunk's length and type, before its data
    constexpr std::size_t kCheck = 4;   // after its data
    PngChunks found;
    if (bytes.substr(0, kSignature.size()) != kSignature) return found;
    auto& out = found.withoutEmptyData;
    std::size_t pos = kSignature.size();
    std::size_t kept = 0;  // where the bytes not yet copied to `out` start
    while (bytes.size() - pos >= kHeader) {
        std::size_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            length = length << 8 | static_cast<unsigned char>(bytes[pos + i]);
        }
        const std::string_view type = bytes.substr(pos + 4, 4);
        if (type == "IEND") break;
        if (length > bytes.size() - pos - kHeader) {
            found.whole = false;
            break;
        }
        const std::size_t next = pos + kHeader + length + kCheck;
        if (length == 0 && type == "IDAT") {
            if (!out) out.emplace();
            out->append(bytes.substr(kept, pos - kept));
            kept = std::min(next, bytes.size());
        }
        if (next >= bytes.size()) break;
        pos = next;
    }
    if (out) out->append(bytes.substr(kept));
    return found;
}

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The size a PNG's or a JPEG's header gives, read without the decoder, for a picture the decoder
// will not even look at (it refuses a header past its own limits as "too large").
std::optional<std::pair<std::uint32_t, std::uint32_t>> HeaderSize(std::string_view bytes) {
    if (bytes.size() >= 24 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n" &&
        bytes.substr(12, 4) == "IHDR") {
        return std::pair{BigEndian(bytes, 16, 4), BigEndian(bytes, 20, 4)};
    }
    if (bytes.size() < 4 || bytes.substr(0, 2) != "\xff\xd8") return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        const std::size_t length = BigEndian(bytes, at + 2, 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && at + 9 <= bytes.size()) {
            return std::pair{BigEndian(bytes, at + 7, 2), BigEndian(bytes, at + 5, 2)};
        }
        if (length < 2) break;
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::string_view ToString(PictureResult result) {
    switch (result) {
        case PictureResult::Success:
            return "success";
        case PictureResult::ConnectionError:
            return "connection error";
        case PictureResult::ProtocolError:
            return "protocol error";
        case PictureResult::DataProcessingError:
            return "data-processing error";
    }
    return "unknown";
}

Picture DecodePicture(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return Failed(PictureResult::DataProcessingError, "picture: empty or oversized body");
    }
    const PngChunks png = ReadPngChunks(bytes);
    if (!png.whole) {
        return Failed(PictureResult::DataProcessingError,
                      "picture: a chunk of the PNG is longer than the file");
    }
    if (png.withoutEmptyData) bytes = *png.withoutEmptyData;
    if (const std::string problem = JpegTableProblem(bytes); !problem.empty()) {
        return Failed(PictureResult::DataProcessingError, "picture: " + problem);
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The header alone gives the size, so a huge picture is refused before any pixel is decoded.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        const auto size = HeaderSize(bytes);
        if (size &&
            (size->first > PictureLimits::kMaxSide || size->second > PictureLimits::kMaxSide)) {
            return Failed(
                PictureResult::DataProcessingError,
                fmt::format("picture: {}x{} is larger than {}x{}", size->first, size->second,
                            PictureLimits::kMaxSide, PictureLimits::kMaxSide));
        }
        if (size) {
            const char* why = stbi_failure_reason();
            return Failed(
                PictureResult::DataProcessingError,
                fmt::format("picture: a damaged PNG or JPEG header: {}", why ? why : "unknown"));
        }
        return Failed(PictureResult::DataProcessingError, "picture: not a PNG or JPEG picture");
    }
    if (width <= 0 || height <= 0 || width > PictureLimits::kMaxSide ||
        height > PictureLimits::kMaxSide) {
        return Failed(PictureResult::DataProcessingError,
                      fmt::format("picture: {}x{} is larger than {}x{}", width, height,
                                  PictureLimits::kMaxSide, PictureLimits::kMaxSide));
    }
    int w = 0, h = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels || w != width || h != height) {
        const char* why = stbi_failure_reason();
        stbi_image_free(pixels);
        return Failed(PictureResult::DataProcessingError,
                      fmt::format("picture: cannot decode: {}", why ? why : "unknown"));
    }
    auto texture = std::make_shared<engine::Texture>();
    texture->width = w;
    texture->height = h;
    texture->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    Picture p;
    p.result = PictureResult::Success;
    p.texture = std::move(texture);
    return p;
}

// Main thread only, but for the queue, which workers post to.
struct PictureDownload::Shared {
    std::shared_ptr<engine::MainThreadQueue> mainThread;
    struct Running {
        HttpClient::Ticket request = 0;
        Done done;
    };
    std::unordered_map<Ticket, Running> running;
    Ticket next = 1;
};

PictureDownload::PictureDownload(HttpClient& client,
                                 std::shared_ptr<engine::MainThreadQueue> mainThread)
    : client_(client), shared_(std::make_shared<Shared>()) {
    shared_->mainThread = std::move(mainThread);
}

PictureDownload::~PictureDownload() {
    for (const auto& [ticket, running] : shared_->running) client_.Cancel(running.request);
    shared_->running.clear();
}

PictureDownload::Ticket PictureDownload::Fetch(const std::string& url, Done done) {
    const Ticket ticket = shared_->next++;
    shared_->running[ticket].done = std::move(done);

    HttpRequest request;
    request.url = url;
    request.maxBodyBytes = PictureLimits::kMaxBodyBytes;
    request.connectTimeoutSeconds = PictureLimits::kConnectTimeoutSeconds;
    request.totalTimeoutSeconds = PictureLimits::kTotalTimeoutSeconds;
    request.maxRedirects = PictureLimits::kMaxRedirects;
    // The worker decodes, then hands the picture over; it holds the queue, never the downloader,
    // which may be gone by the time the answer comes.
    std::weak_ptr<Shared> weak = shared_;
    std::shared_ptr<engine::MainThreadQueue> queue = shared_->mainThread;
    const HttpClient::Ticket sent = client_.Get(
        std::move(request),
        [weak, queue, ticket, promise = queue->Expect()](HttpResponse response) mutable {
            if (response.outcome == HttpOutcome::Cancelled) return;
            auto picture = std::make_shared<Picture>(FromResponse(std::move(response)));
            // Named by its ticket, so a replay hands each picture over at its recorded frame.
            queue->Post(
                [weak, ticket, picture] {
                    const auto shared = weak.lock();
                    if (!shared) return;
                    auto it = shared->running.find(ticket);
                    if (it == shared->running.end()) return;  // cancelled meanwhile
                    Done done = std::move(it->second.done);
                    shared->running.erase(it);
                    done(std::move(*picture));
                },
                "picture " + std::to_string(ticket));
            promise.reset();  // posted: a lockstep frame need not wait any longer
        });
    if (auto it = shared_->running.find(ticket); it != shared_->running.end()) {
        it->second.request = sent;
    }
    return ticket;
}

void PictureDownload::Cancel(Ticket ticket) {
    auto it = shared_->running.find(ticket);
    if (it == shared_->running.end()) return;
    client_.Cancel(it->second.request);
    shared_->running.erase(it);
}

std::size_t PictureDownload::running() const { return shared_->running.size(); }

}  // namespace net
