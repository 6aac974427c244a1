#include "navigation/MTouch.h"

MTouch* MTouch::create() {
    return eng::createAndInit<MTouch>();
}

bool MTouch::init() {
    soundId = 0;
    touchId = 0;
    keyNode = nullptr;
    keyIndex = 0;
    return true;
}

MTouch::~MTouch() {
    keyNode = nullptr;
}
