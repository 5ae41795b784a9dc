#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/web/PictureDownload.h"

// The one persistent promotion button for another game. The remote configuration stores the link
// of its picture and the link a tap opens; the button downloads the picture, shows it when a screen
// asks (the main menu's quit pop-up) and retries a failed download with a growing delay. "NAN"
// means a link is unset. A later copy destroys itself when it wakes.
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
    void Downloaded(web::Picture picture);

    std::vector<web::PictureDownload::Ticket> downloads_;
};
