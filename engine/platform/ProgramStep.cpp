// One frame of a run, the same on every platform: the window's news, the clock, the script's
// events, the toy's update and draw, shots, and the present.
#include "engine/base/MainThreadQueue.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/midi/MidiNotes.h"
#include "engine/platform/Application.h"
#include "engine/platform/Program.h"
#include "engine/platform/ProgramQuit.h"
#include "engine/platform/ScriptHooks.h"
#include "engine/render/GLView.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <cstdio>

namespace eng {

// Resizes, and the trips to the background and back. False while the toy is hidden.
bool Program::takeWindowChanges() {
    if (input_.resized && input_.width > 0 && input_.height > 0)
        view_->setFrameSize(Size(float(input_.width), float(input_.height)));
    bool resumed = false;
    if (input_.toBackground && !inBackground_) {
        inBackground_ = true;
        input_.touches.clear();
        TouchInput::instance().cancelAll();
        app_->applicationDidEnterBackground();
    }
    if (input_.toForeground && inBackground_) {
        inBackground_ = false;
        app_->applicationWillEnterForeground();
        platform_.clock().restart(0);
        resumed = true;
    }
    input_.quit = input_.resized = input_.toBackground = input_.toForeground = false;
    return resumed;
}

void Program::drawLookingForInput() {
    looking_ = true;
    renderer_->finish();
    looking_ = false;
}

// MIDI inputs open once a screen takes notes (after the loading, not during it).
void Program::openMidiWhenWanted() {
    if (!midiWanted_ || !MidiNotes::hasReceiver()) return;
    midiWanted_ = false;
    midi_ = platform_.openMidiInput();
    std::string message;
    if (!midi_->start(&message)) {
        std::fprintf(stderr, "music-toy: no MIDI input (%s)\n", message.c_str());
        midi_.reset();
    }
}

Program::Next Program::step() {
    Next next;
    // ProgramQuit: the host was told to end the process (a signal, its own exit).
    if (director_->isEnding() || ProgramQuit::requested()) {
        next.kind = Next::Kind::End;
        return next;
    }
    window_->poll(*view_, input_);
    if (input_.quit) {
        if (input_.windowLost) {
            std::fprintf(stderr, "music-toy: the display went away; ending\n");
            exitCode_ = 1;
        }
        next.kind = Next::Kind::End;
        return next;
    }
    next.resumed = takeWindowChanges();
    if (inBackground_) {
        input_.clear(); // the toy stands still while nobody can see it
        next.kind = Next::Kind::Hidden;
        return next;
    }
    const FrameTime time = platform_.clock().tick();

    const Letterbox shown = window_->letterbox();
    if (player_) player_->collect(time.scriptTime, view_, input_, due_, &shown);
    input_.deliver(TouchInput::instance(), EventDispatcher::instance());
    for (const ScriptEvent* c : due_.commands)
        ScriptHooks::run(c->name, c->args);

    director_->mainLoop(time.step);
    drawLookingForInput();
    openMidiWhenWanted();

    if (!due_.shots.empty() && drawing_ != renderer_.get()) director_->drawScene(*renderer_);
    takeShots(shown);
    // A frame that changed nothing is not shown again: the window keeps the last one.
    bool presented = false;
    if (drawing_->hasDamage() || input_.exposed) {
        // An expose polled between the present's pieces is for the next frame.
        input_.exposed = false;
        looking_ = true;
        window_->present(*renderer_);
        looking_ = false;
        renderer_->clearDamage();
        presented = true;
    }
    next.interval = std::max(director_->getAnimationInterval(), 0.001f);
    // Nothing moves and nothing is due: rather than run frames that would change nothing, the
    // platform may sleep until the first timer is due. A script's events come on frames, so a
    // scripted run never rests.
    const double idle =
        !player_ && !presented && input_.empty() ? director_->secondsUntilNextFrameNeeded() : 0.0;
    if (idle > next.interval) {
        next.kind = Next::Kind::Rest;
        next.restSeconds = idle - next.interval;
    }
    platform_.frameDone();

    due_.commands.clear();
    ++frame_;
    // Without "end" the run stops one frame after the frame of the last event.
    if (due_.end || (player_ && player_->exhausted() && ++framesAfterScript_ > 1) ||
        (options_.frames > 0 && frame_ >= options_.frames))
        next.kind = Next::Kind::End;
    return next;
}

} // namespace eng
