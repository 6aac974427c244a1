#pragma once
// Factories of the screens by role and by reported name, so navigation code need not know
// every screen class, and `--scene NAME` can open any screen directly.
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

// The instrument of a menu entry (0 xylophone, 1 drums, 2 piano, 3 brass, 4 percussion,
// 5 chimes, 6 strings); null for an entry whose scene does not exist.
eng::Scene* makeMenuScene(int index);
eng::Scene* makeHomeScene();
eng::Scene* makeExtrasScene();
// By the name the screen reports to the host ("Play", "Xylo", "Bells", ...); null if unknown.
eng::Scene* makeSceneNamed(const std::string& name);
std::vector<std::string> screenNames();
