#pragma once
// Key-frame animation of a scene file, run as an action by one node. Each track names a node,
// looked up depth-first in the runner's subtree (the runner itself first) whenever values are
// applied, so nodes removed meanwhile are simply skipped. Frames 0..end advance one per 1/fps s
// of the scheduler's time while playing. Going to a frame applies every track's value at that
// frame at once. A timeline never finishes as an action: it rests until told to play again.
#include "engine/actions/Action.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class ActionTimeline : public Action {
public:
    enum class Property { POSITION, ROTATION, SCALE, VISIBLE, FRAME };
    struct Key {
        int frame = 0;
        Vec2 value;        // position, scale (x, y), rotation (x)
        bool flag = false; // visible
        std::string name;  // sprite frame name
    };
    struct Track {
        std::string node;
        Property property = Property::POSITION;
        std::vector<Key> keys; // ascending frames
    };

    static ActionTimeline* create();
    bool init() { return true; }

    void setFps(float fps) { fps_ = fps > 0 ? fps : 60; }
    float getFps() const { return fps_; }
    void setEndFrame(int end) { end_ = end < 0 ? 0 : end; }
    int getEndFrame() const { return end_; }
    int getStartFrame() const { return start_; }
    void addTrack(Track track);
    const std::vector<Track>& getTracks() const { return tracks_; }

    // Shows the frame and plays from it; looping wraps from the end frame back to startFrame.
    void gotoFrameAndPlay(int startFrame, bool loop = true);
    // Shows the frame and stops there.
    void gotoFrameAndPause(int frame);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    int getCurrentFrame() const { return current_; }
    // Called when a play-once run reaches the end frame.
    void setLastFrameCallFunc(std::function<void()> fn) { lastFrameFn_ = std::move(fn); }

    ActionTimeline* clone() const;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    bool isIdle() const override { return !playing_; }
    void step(float dt) override;

private:
    void gotoFrame(int frame);
    void apply();

    std::vector<Track> tracks_;
    float fps_ = 60;
    int end_ = 0;
    int start_ = 0;
    int current_ = 0;
    bool playing_ = false;
    bool loop_ = false;
    bool applyOnStart_ = false; // a frame was chosen before the timeline had a node
    float elapsed_ = 0;         // time towards the next frame
    std::function<void()> lastFrameFn_;
};

} // namespace eng
