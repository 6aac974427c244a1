#include "instruments/PianoScene.h"

#include "app/AppShell.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenScene.h"

namespace {
constexpr float kWhiteY = 91, kBlackY = 265, kWhitePitch = 94, kFirstWhiteX = 10, kFirstBlackX = 75;
}

eng::Scene* PianoScene::createScene() {
    return makeScreenScene<PianoScene>(AppShell::currentFitScale());
}

bool PianoScene::isBlackKey(int k) {
    return k == 1 || k == 3 || k == 6 || k == 8 || k == 10 || k == 13 || k == 15;
}

bool PianoScene::init() {
    if (!beginSetUp()) return false;
    loadRoot("PianoScene.csb", true);
    makeLists({0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1, 2});
    child("pianino_pad")->setPosition(0, kWhiteY);
    layOutKeys();
    eng::Vec2 shift(-horizontalMargin, verticalMargin);
    translateNode(child("hedgehog"), shift);
    setUpEyes(shift);
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = true, .burstEmitter = true},
        [this](eng::Vec2 p) { eyesLookAt(p, 8); }, [](int) {});
    addMenu(kMenuIndex);
    finishSetUp("Piano", false);
    return true;
}

void PianoScene::layOutKeys() {
    int white = 0, slot = 0, black = 0;
    for (int k = 0; k < 17; ++k) {
        eng::Sprite* overlay = sprite("key" + to_str(k + 1));
        overlay->setVisible(false);
        if (!isBlackKey(k)) {
            overlay->setPosition(kFirstWhiteX + kWhitePitch * float(white), kWhiteY);
            ++white;
        } else {
            // Key 3 has slot 1 and x 169; the slot then jumps to 3, so key 6 lands at 75 + 94 * 3
            // = 357. Between keys 10 and 13 it jumps likewise, from 5 to 7.
            float x = kFirstBlackX + kWhitePitch * float(slot);
            overlay->setPosition(x, kBlackY);
            ++black;
            child("bkey" + to_str(black))->setPosition(x, kBlackY);
            // The slot is the white key just left of the black one; two places have no black key.
            slot += (k == 3 || k == 10) ? 2 : 1;
        }
        addKey(overlay, "key" + to_str(k + 1));
    }
}

std::vector<KeyBinding> PianoScene::keyboardBindings() {
    // Keys are split by colour because the layout puts the whites on the home row and the blacks
    // on the row above.
    std::vector<eng::Node*> whites, blacks;
    for (int k = 0; k < int(keySprites->size()); ++k)
        (isBlackKey(k) ? blacks : whites).push_back(keySprites->at(size_t(k)));
    return keyboard_layout::piano(whites, blacks);
}
