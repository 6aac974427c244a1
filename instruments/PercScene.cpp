#include "instruments/PercScene.h"

#include "app/AppShell.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenScene.h"

namespace {
struct PieceAnimation {
    std::vector<std::string> frames;
    float delay;
    unsigned loops;
};
// Piece 2 shows the "perk_3" frames and piece 3 the "perk_2" ones.
const PieceAnimation kPieces[5] = {
    {{"perk_1.png", "perk_1a.png", "perk_1b.png"}, 0.15f, 2},
    {{"perk_3.png", "perk_3a.png"}, 0.15f, 3},
    {{"perk_2.png", "perk_2a.png", "perk_2b.png"}, 0.25f, 1},
    {{"perk_4.png", "perk_4a.png", "perk_4b.png"}, 0.35f, 1},
    {{"perk_5.png", "perk_5a.png", "perk_5b.png"}, 0.15f, 2},
};
} // namespace

eng::Scene* PercScene::createScene() {
    return makeScreenScene<PercScene>(AppShell::currentFitScale());
}

PercScene::~PercScene() {
    pieceAnimations.clear();
}

bool PercScene::init() {
    if (!beginSetUp()) return false;
    loadRoot("PercScene.csb", true);
    for (const PieceAnimation& p : kPieces) {
        eng::Animation* a = eng::Animation::createWithFrameNames(p.frames, p.delay, p.loops);
        a->setRestoreOriginalFrame(true);
        pieceAnimations.pushBack(a);
    }
    makeLists({0, 1, 2, 3, 4});
    addKeys("perc", 5, "perc", [](eng::Sprite* piece, int) {
        piece->setAnchorPoint({0.5f, 0.5f});
        piece->setScale(0.8f);
    });
    // The pupils are moved by the same shift as the monkey, or they would leave its face.
    eng::Vec2 shift(-horizontalMargin, verticalMargin);
    translateNode(child("monkey"), shift);
    setUpEyes(shift);
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = false, .burstEmitter = true},
        [this](eng::Vec2 p) { eyesLookAt(p, 12); },
        [this](int k) {
            eng::Sprite* piece = keySprites->at(size_t(k));
            piece->stopAllActions(); // a running animation puts the resting frame back first
            piece->runAction(eng::Animate::create(pieceAnimations.at(size_t(k))));
        });
    addMenu(kMenuIndex);
    finishSetUp("Perc", false);
    return true;
}

// The piece largest on screen goes to the space bar and the other four to a, s, d and f.
std::vector<KeyBinding> PercScene::keyboardBindings() {
    return keyboard_layout::bigKeys(keyNodes());
}
