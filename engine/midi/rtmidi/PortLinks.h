#pragma once
// Whether an input opened on a port still hears it. The port lists give names only, and a
// keyboard unplugged and plugged back between two looks at them comes back under the same name
// (ALSA reuses the client number, JACK the port name), while the input opened on the old port
// hears nothing from the new one. The link is checked on the port itself: the system removes a
// connection when its source goes, and the new port has none to this program (ALSA: no
// subscription to a client of this process; JACK: no connection to a port of a "music-toy" client).
#include <rtmidi/RtMidi.h>

#include <memory>
#include <string>

namespace eng::midi {

class PortLinks {
public:
    // clientName: the name our inputs are opened under.
    PortLinks(RtMidi::Api api, std::string clientName);
    ~PortLinks();
    PortLinks(const PortLinks&) = delete;
    PortLinks& operator=(const PortLinks&) = delete;

    // False when the port listed as name no longer sends to this program; true where the system
    // cannot tell.
    bool stillLinked(const std::string& name);

private:
    struct System;
    RtMidi::Api api_;
    std::string clientName_;
    std::unique_ptr<System> system_;
};

} // namespace eng::midi
