#pragma once
// The lists an instrument scene shares with the key engine.
#include "engine/base/RefVector.h"
#include "engine/scene/Sprite.h"
#include "helpers/NoteEmitters.h"
#include "instruments/MTouch.h"

#include <string>
#include <vector>

using KeySpriteList = eng::RefVector<eng::Sprite>;
using KeySoundList = std::vector<std::string>;
using KeyEmitterLists = std::vector<EmitterList*>;
using TouchRecordList = eng::RefVector<MTouch>;
using HitAreaList = eng::RefVector<eng::Node>;
