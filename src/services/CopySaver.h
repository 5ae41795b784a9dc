#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Where "Save a copy" puts the copy of what the game keeps: natively a new file in the Downloads
// folder, in the page a download the browser offers.
class CopySaver {
  public:
    virtual ~CopySaver() = default;
    // Saves `contents` under a name made from `stem` ("pocket-clinic-data-2027-01-04") and
    // `extension` (".json"), never over an existing file. Returns where it went, in words a parent
    // can follow (a path, or the download's name), or none with the reason in `problem`.
    virtual std::optional<std::string> Save(const std::string& stem, const std::string& extension,
                                            const std::string& contents, std::string& problem) = 0;
};

// The native saver: a new file in `folder` (made if missing). The name is the stem and extension,
// or the stem with "-2", "-3"… when a file of that name is there; nothing is ever overwritten or
// written through a symbolic link, and a copy that could not be written whole is removed.
class FolderCopySaver final : public CopySaver {
  public:
    explicit FolderCopySaver(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::string> Save(const std::string& stem, const std::string& extension,
                                    const std::string& contents, std::string& problem) override;
    const std::filesystem::path& folder() const { return folder_; }

    // The player's Downloads folder: $XDG_DOWNLOAD_DIR, or ~/Downloads.
    static std::filesystem::path DownloadsFolder();

  private:
    std::filesystem::path folder_;
};
