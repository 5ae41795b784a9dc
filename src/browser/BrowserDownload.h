#pragma once

#include "services/CopySaver.h"

namespace browser {

// The page's copy saver: the copy becomes a download the browser offers, under the name asked
// for (the browser itself keeps a file it already has, and names the new one apart).
class BrowserDownload final : public CopySaver {
  public:
    std::optional<std::string> Save(const std::string& stem, const std::string& extension,
                                    const std::string& contents, std::string& problem) override;
};

}  // namespace browser
