#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/net/PictureDownload.h"

// The one persistent promotion button for another game. The remote configuration stores the link
// of its picture and the link a tap opens; the button downloads the picture, shows it when a screen
// asks (the main menu's quit pop-up) and retries a failed download with a growing delay. "NAN" or
// an empty text means a link is unset. The button is shown only for a link the link opener takes
// (engine::WebLinkProblem); for any other it stays hidden, with one warning per link saying why. A
// later copy destroys itself when it wakes.
class CrossPromo : public engine::Behaviour {
  public:
    static CrossPromo* i;

    // Scene settings: the button (with a button and an animator whose "Animate" drives its
    // attention clip) and the image inside it that shows the picture.
    engine::Node* CrossPromoGO = nullptr;
    engine::Image* cpIcon = nullptr;

    engine::TextureRef internetImage;
    engine::SpriteRef CPSprite;
    std::string imageLink;
    std::string GameID;
    bool ImageIsDownload = false;
    bool IsCrossPromoShow = false;
    std::int32_t LinkRefreshMultiplier = 1;

    CrossPromo();

    void GetStoreLink();
    void RefreshCalling();
    void ProcessTextData();
    void GetImage();
    void ShowCrossPromotionIcon();
    void HideCrossPromotionIcon();
    void OnClickListener();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine GetListOfLinksOfImages(std::string url);
    void Downloaded(net::Picture picture);
    // Whether GameID is set and a link the opener takes; warns once per link that is not.
    bool LinkOpens();

    std::vector<net::PictureDownload::Ticket> downloads_;
    std::string hiddenFor_;  // the link last warned about
};
