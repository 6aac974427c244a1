#pragma once
// One finger holding one key.
#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"

#include <cstdint>

class MTouch : public eng::Ref {
public:
    static MTouch* create();
    bool init();
    ~MTouch() override;

    int32_t soundId = 0;
    int32_t touchId = 0;
    eng::Sprite* keyNode = nullptr; // the pressed key; not owned
    int32_t keyIndex = 0;
};
