#pragma once
// Runs the show: the running scene, scene switches (immediate or through a transition), the
// frame loop and the end of the application. One frame, in order: the main-thread queue,
// updates and actions, a pending scene switch, drawing, then the deferred releases.
#include "engine/math/Geometry.h"

#include <cstdint>

namespace eng {

class GLView;
class Renderer;
class Scene;

class Director {
public:
    static Director* getInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    // The design area (960 x 640 unless the view says otherwise).
    Size getDesignSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void runWithScene(Scene* scene);
    // Takes effect in the current frame, after updates and before drawing.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    Scene* getNextScene() const { return next_; }

    void setAnimationInterval(float seconds) { interval_ = seconds; }
    float getAnimationInterval() const { return interval_; }

    // Where frames are drawn; null draws nothing (unit tests).
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }

    // One frame of dt seconds. Real runs pass wall time; tests and headless runs 1/60.
    void mainLoop(float dt);
    // How long a loop may go without frames and miss nothing: 0 while a scene change, a queued
    // function, an action or an update is waiting, else the time to the first timer due
    // (infinity with none). Input is the caller's to watch.
    double secondsUntilNextFrameNeeded() const;
    // Time that passed without frames: the clock and the timers move on by it.
    void passTimeWithoutFrames(double seconds);
    // Draws the running scene into a renderer (screenshots use their own renderer).
    void drawScene(Renderer& renderer);
    uint64_t getTotalFrames() const { return frames_; }
    double getTotalTime() const { return time_; }
    float getDeltaTime() const { return dt_; }

    // Asks the application to end; the runner stops after the current frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    // Tears everything down: scenes, listeners, actions, schedules, pools. Tests call it
    // between cases; the runner at exit.
    void reset();

private:
    void setNextScene();

    GLView* view_ = nullptr;
    Renderer* renderer_ = nullptr;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    float interval_ = 1.0f / 60.0f;
    float dt_ = 0;
    double time_ = 0;
    uint64_t frames_ = 0;
    bool ending_ = false;
};

} // namespace eng
