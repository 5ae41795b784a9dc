#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Texture.h"
#include "platform/net/HttpClient.h"

namespace net {

// How a picture download ended.
enum class PictureResult {
    Success,
    ConnectionError,      // name not resolved, refused, reset, timed out
    ProtocolError,        // HTTP status 400 or more; a link or redirect the URL rule refuses
    DataProcessingError,  // over the size cap, not PNG or JPEG, too large, failed to decode
};
std::string_view ToString(PictureResult result);

struct Picture {
    PictureResult result = PictureResult::ConnectionError;
    engine::TextureRef texture;  // set on success
    std::string error;           // for a log line, naming the link
};

// The limits a picture is downloaded and decoded under.
struct PictureLimits {
    static constexpr std::size_t kMaxBodyBytes = 2u << 20;
    static constexpr double kConnectTimeoutSeconds = 10.0;
    static constexpr double kTotalTimeoutSeconds = 30.0;
    static constexpr int kMaxRedirects = 3;
    static constexpr int kMaxSide = 1024;
};

// Decodes PNG or JPEG bytes into RGBA, refusing anything else and anything larger than
// PictureLimits::kMaxSide either way before it decodes a pixel.
Picture DecodePicture(std::string_view bytes);

// Downloads pictures over the web client's worker and decodes them there; each completion runs on
// the main thread, at the start of a frame, through the engine's main-thread queue. No call ever
// waits for the network. A cancelled download never calls back; destroying the downloader cancels
// every download still running (the web client must outlive it).
class PictureDownload {
  public:
    using Ticket = std::uint64_t;
    using Done = std::function<void(Picture)>;

    PictureDownload(HttpClient& client, std::shared_ptr<engine::MainThreadQueue> mainThread);
    ~PictureDownload();
    PictureDownload(const PictureDownload&) = delete;
    PictureDownload& operator=(const PictureDownload&) = delete;

    // Main thread.
    Ticket Fetch(const std::string& url, Done done);
    void Cancel(Ticket ticket);
    // Downloads whose completion has not run yet.
    std::size_t running() const;

  private:
    struct Shared;
    HttpClient& client_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace net
