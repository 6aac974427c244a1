#pragma once
// The screens by role and by the name they report, so that a screen opens another without
// knowing its class, and `--scene NAME` can open any screen directly. The table is the
// application's (app/Screens.cpp), installed when the application object is made; screens sit
// below it and never include it.
#include "engine/scene/Scene.h"

#include <string>
#include <utility>
#include <vector>

using ScreenFactory = eng::Scene* (*)();
// Opens a screen by its name and factory: the screen, or a scene that stands in for it until its
// content is there (content fetched after the launch).
using ScreenGate = eng::Scene* (*)(const std::string& name, ScreenFactory make);

struct ScreenTable {
    std::vector<std::pair<std::string, ScreenFactory>> named; // by the name the screen reports
    std::vector<ScreenFactory> menu;                          // the menu's entries in strip order
    ScreenFactory home = nullptr;
    ScreenFactory extras = nullptr;
    ScreenGate gate = nullptr; // none: every screen opens at once
};

void installScreens(ScreenTable table);

// The instrument of a menu entry (0 xylophone, 1 drums, 2 piano, 3 brass, 4 percussion,
// 5 chimes, 6 strings); null for an entry whose scene does not exist.
eng::Scene* makeMenuScene(int index);
eng::Scene* makeHomeScene();
eng::Scene* makeExtrasScene();
// By the name the screen reports to the host ("Play", "Xylo", "Bells", ...); null if unknown.
eng::Scene* makeSceneNamed(const std::string& name);
std::vector<std::string> screenNames();
// A screen made by its own factory (a sub-instrument from its parent), through the gate.
eng::Scene* makeScreen(const std::string& name, ScreenFactory make);
