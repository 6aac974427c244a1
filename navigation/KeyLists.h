#pragma once
// The lists the key engine works on, which each instrument scene fills and hands it.
#include "engine/base/RefVector.h"
#include "engine/scene/Sprite.h"
#include "helpers/NoteEmitters.h"
#include "navigation/MTouch.h"

#include <string>
#include <vector>

using KeySpriteList = eng::RefVector<eng::Sprite>;
using KeySoundList = std::vector<std::string>;
using KeyEmitterLists = std::vector<EmitterList*>;
using TouchRecordList = eng::RefVector<MTouch>;
using HitAreaList = eng::RefVector<eng::Node>;
