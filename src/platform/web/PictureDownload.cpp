#include "platform/web/PictureDownload.h"

#include <spdlog/spdlog.h>

#include <limits>
#include <unordered_map>
#include <utility>

// Only the two picture formats a promotion picture may come in are compiled in: every other
// decoder's code is left out, so a hostile file can reach nothing else.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace web {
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
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The header alone gives the size, so a huge picture is refused before any pixel is decoded.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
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
    const HttpClient::Ticket sent =
        client_.Get(std::move(request), [weak, queue, ticket](HttpResponse response) {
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

}  // namespace web
