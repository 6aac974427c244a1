/*
 * Plays key-frame tracks on the subtree of the node that runs the action. Time passed to step is
 * turned into whole frames, and each frame reached is written to the nodes by apply. The goto
 * methods set the current frame directly and share apply with step; without a target they leave a
 * flag that startWithTarget picks up.
 */
#include "engine/scenefile/ActionTimeline.h"

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

namespace eng {

ActionTimeline* ActionTimeline::create() {
    return createAndInit<ActionTimeline>();
}

void ActionTimeline::addTrack(Track track) {
    // apply searches the keys by frame and needs them ascending. The sort is stable, so of two
    // keys on one frame the one added later takes effect.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Key& a, const Key& b) { return a.frame < b.frame; });
    tracks_.push_back(std::move(track));
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* t = create();
    // Only the animation data is copied; the clone starts stopped at frame 0, without the
    // last-frame callback.
    t->tracks_ = tracks_;
    t->fps_ = fps_;
    t->end_ = end_;
    return t;
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (applyOnStart_) {
        applyOnStart_ = false;
        apply();
    }
}

void ActionTimeline::stop() {
    playing_ = false;
    Action::stop();
}

void ActionTimeline::gotoFrame(int frame) {
    current_ = std::clamp(frame, 0, end_);
    elapsed_ = 0;
    if (target_)
        apply();
    else
        applyOnStart_ = true;
}

void ActionTimeline::gotoFrameAndPlay(int startFrame, bool loop) {
    start_ = std::clamp(startFrame, 0, end_);
    loop_ = loop;
    gotoFrame(startFrame);
    // A play-once run started on the end frame just shows it: it does not play and the callback is
    // not called.
    playing_ = loop || current_ < end_;
}

void ActionTimeline::gotoFrameAndPause(int frame) {
    playing_ = false;
    gotoFrame(frame);
}

void ActionTimeline::step(float dt) {
    if (!playing_ || !target_) return;
    const float frameTime = 1.0f / fps_;
    // A long step is worked off frame by frame: at 60 fps, 0.05 s applies three frames in turn.
    elapsed_ += dt;
    // A small tolerance so that fixed steps of exactly one frame never lose a frame to rounding.
    while (playing_ && elapsed_ + frameTime * 1e-3f >= frameTime) {
        elapsed_ -= frameTime;
        if (current_ >= end_) {
            if (!loop_) { // already resting on the end frame
                playing_ = false;
                break;
            }
            // The end frame is held for a full frame time before wrapping, so looping over 0 to 10
            // takes 11 frame times.
            current_ = start_;
        } else {
            ++current_;
        }
        apply();
        if (!loop_ && current_ >= end_) {
            // Playback is stopped before the callback runs, so the callback can start a new run
            // and the loop carries on with it.
            playing_ = false;
            elapsed_ = 0;
            if (lastFrameFn_) {
                // Calling a copy lets the callback replace lastFrameFn_ while it is running.
                auto fn = lastFrameFn_;
                fn();
            }
        }
    }
    // The tolerance above can take off slightly more than had accumulated.
    if (elapsed_ < 0) elapsed_ = 0;
}

namespace {
Node* findInSubtree(Node* root, const std::string& name) {
    if (root->getName() == name) return root;
    return root->findDescendant(name);
}
} // namespace

void ActionTimeline::apply() {
    if (!target_) return;
    for (const Track& tr : tracks_) {
        if (tr.keys.empty() || current_ < tr.keys.front().frame) continue; // keeps its file values
        Node* node = findInSubtree(target_, tr.node);
        if (!node) continue;
        // The last key at or before the current frame, and the one after it.
        auto next = std::upper_bound(tr.keys.begin(), tr.keys.end(), current_,
                                     [](int f, const Key& k) { return f < k.frame; });
        // The check against the first key guarantees that there is a key before next.
        const Key& a = *(next - 1);
        Vec2 v = a.value;
        if (next != tr.keys.end()) {
            // Keys at 10 and 20 with values 100 and 200 give 150 at frame 15. The divisor is
            // positive because next lies after the current frame.
            float t = float(current_ - a.frame) / float(next->frame - a.frame);
            v = a.value + (next->value - a.value) * t;
        }
        switch (tr.property) {
        case Property::POSITION:
            node->setPosition(v);
            break;
        case Property::ROTATION:
            node->setRotation(v.x);
            break;
        case Property::SCALE:
            node->setScale(v.x, v.y);
            break;
        case Property::VISIBLE:
            // Visibility and sprite frames cannot be blended, so they hold the earlier key's value
            // until the next key.
            node->setVisible(a.flag);
            break;
        case Property::FRAME:
            if (auto* sprite = dynamic_cast<Sprite*>(node))
                if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(a.name))
                    sprite->setSpriteFrame(f);
            break;
        }
    }
}

} // namespace eng
