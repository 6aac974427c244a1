#pragma once
// The launch's content (sprite sheets, note images, sounds) that was still on its way when the
// loading scene ran (eng::ComingFiles): each file is loaded into its cache when it arrives, and
// a screen opened before its own content came waits for it behind the splash. Nothing is late
// on the desktop. Main thread only.
#include "helpers/ScreenRegistry.h"

#include <string>

class LateContent {
public:
    enum class Kind { Sheet, Image, Sound };
    // A name the loading scene is about to load: true when its file is still on its way, and
    // then it is loaded once it arrives instead.
    static bool addIfComing(Kind kind, const std::string& name);
    // The scene file a screen of that name is read from ("Xylo": "XyloScene.csb").
    static std::string sceneFileOf(const std::string& screenName);
    // The screen registry's gate: the screen, or the splash until its scene file (which comes
    // with the rest of the screen's content) is there.
    static eng::Scene* open(const std::string& screenName, ScreenFactory make);
    // Forgets what is late (tests).
    static void reset();

private:
    // Loads every late file that has arrived since (after each arrival). True while any is still
    // on its way.
    static bool loadArrived();
};
