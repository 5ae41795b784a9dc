#pragma once

#include <string>

#include "platform/engine/Application.h"

namespace browser {

// Opens links in a new tab of the browser, with no way back to the page (noopener, noreferrer).
// The link is held to the same rule as on the desktop before the browser sees it; a refused one is
// logged escaped and nothing opens.
class BrowserLinkOpener : public engine::LinkOpener {
  public:
    bool Open(const std::string& url) override;
};

}  // namespace browser
