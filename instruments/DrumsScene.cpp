#include "instruments/DrumsScene.h"

#include "app/AppShell.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenScene.h"

eng::Scene* DrumsScene::createScene() {
    return makeScreenScene<DrumsScene>(AppShell::currentFitScale());
}

bool DrumsScene::init() {
    if (!beginSetUp()) return false;
    secondCatShown = 0;
    loadRoot("DrumsScene.csb", true);
    makeLists({0, 3, 2, 1, 6});
    // Wide screens spread the kit: drums 1 and 4 move right, 2 and 5 left, 3 stays.
    const float spread[5] = {0.5f, -0.5f, 0, 0.5f, -0.5f};
    for (int i = 1; i <= 5; ++i) {
        eng::Sprite* overlay = sprite("drum" + to_str(i));
        overlay->setVisible(false);
        overlay->setTag(6 - i); // where drums overlap, the lower number sounds
        addKey(overlay, "drum" + to_str(i));
        eng::Node* body = child("bdrum" + to_str(i));
        // With a margin of 40, drum 1 moves by 20 and drum 2 by -20. Overlay and body take the
        // same shift, or the lit picture would miss its drum.
        eng::Vec2 shift(spread[i - 1] * horizontalMargin, 0);
        translateNode(overlay, shift);
        translateNode(body, shift);
    }
    // The same shift as both cats below, so the pupils stay in the face.
    setUpEyes({-horizontalMargin / 2, 0});
    cat1 = child("cat1");
    cat2 = child("cat2");
    translateNode(cat1, {-horizontalMargin / 2, 0});
    translateNode(cat2, {-horizontalMargin / 2, 0});
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = true, .burstEmitter = true},
        [this](eng::Vec2 p) { eyesLookAt(p, 8); },
        [this](int k) {
            // Index 4 is drum 5, which leaves the cat as it is.
            if (k != 4) changeCatFrame();
        });
    addMenu(kMenuIndex);
    finishSetUp("Drums", false);
    return true;
}

void DrumsScene::changeCatFrame() {
    if (secondCatShown) {
        secondCatShown = 0;
        cat1->setVisible(true);
        cat2->setVisible(false);
    } else {
        secondCatShown = 1;
        cat1->setVisible(false);
        cat2->setVisible(true);
    }
}

std::vector<KeyBinding> DrumsScene::keyboardBindings() {
    // Replaces the base class's layout along rows with the one for big keys.
    return keyboard_layout::bigKeys(keyNodes());
}
