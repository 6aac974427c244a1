#include "engine/midi/rtmidi/PortLinks.h"

#if __has_include(<jack/jack.h>)
#include <jack/jack.h>
#define MT_LINKS_JACK 1
#endif
#if __has_include(<alsa/asoundlib.h>) && defined(MT_HAVE_ALSA)
#include <alsa/asoundlib.h>
#define MT_LINKS_ALSA 1
#endif

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace eng::midi {

struct PortLinks::System {
#ifdef MT_LINKS_JACK
    jack_client_t* jack = nullptr;
#endif
#ifdef MT_LINKS_ALSA
    snd_seq_t* seq = nullptr;
#endif
    ~System() {
#ifdef MT_LINKS_JACK
        if (jack) jack_client_close(jack);
#endif
#ifdef MT_LINKS_ALSA
        if (seq) snd_seq_close(seq);
#endif
    }
};

namespace {

#ifdef MT_LINKS_ALSA
// RtMidi lists an ALSA port as "client:port C:P"; the numbers are its address.
bool alsaAddress(const std::string& name, snd_seq_addr_t& addr) {
    const size_t space = name.rfind(' ');
    int client = -1, port = -1;
    if (space == std::string::npos || std::sscanf(name.c_str() + space + 1, "%d:%d", &client, &port) != 2)
        return false;
    addr.client = static_cast<unsigned char>(client);
    addr.port = static_cast<unsigned char>(port);
    return client >= 0 && port >= 0;
}

// Whether a client of this process reads from the port (the subscription our input made).
bool sendsToThisProcess(snd_seq_t* seq, const snd_seq_addr_t& source) {
    snd_seq_query_subscribe_t* query = nullptr;
    snd_seq_client_info_t* info = nullptr;
    snd_seq_query_subscribe_alloca(&query);
    snd_seq_client_info_alloca(&info);
    snd_seq_query_subscribe_set_root(query, &source);
    snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_READ);
    snd_seq_query_subscribe_set_index(query, 0);
    while (snd_seq_query_port_subscribers(seq, query) >= 0) {
        const snd_seq_addr_t* to = snd_seq_query_subscribe_get_addr(query);
        if (snd_seq_get_any_client_info(seq, to->client, info) >= 0 &&
            snd_seq_client_info_get_pid(info) == getpid())
            return true;
        snd_seq_query_subscribe_set_index(query, snd_seq_query_subscribe_get_index(query) + 1);
    }
    return false;
}
#endif

} // namespace

PortLinks::PortLinks(RtMidi::Api api, std::string clientName)
    : api_(api), clientName_(std::move(clientName)), system_(std::make_unique<System>()) {
#ifdef MT_LINKS_JACK
    if (api == RtMidi::UNIX_JACK)
        system_->jack = jack_client_open("music-toy-links", JackNoStartServer, nullptr);
#endif
#ifdef MT_LINKS_ALSA
    if (api == RtMidi::LINUX_ALSA && snd_seq_open(&system_->seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
        system_->seq = nullptr;
#endif
}

PortLinks::~PortLinks() = default;

bool PortLinks::stillLinked(const std::string& name) {
#ifdef MT_LINKS_JACK
    if (api_ == RtMidi::UNIX_JACK && system_->jack) {
        jack_port_t* port = jack_port_by_name(system_->jack, name.c_str());
        if (!port) return true; // gone from the list: the caller closes it anyway
        const char** to = jack_port_get_all_connections(system_->jack, port);
        bool linked = false;
        for (const char** p = to; p && *p && !linked; ++p)
            linked = std::string(*p).rfind(clientName_, 0) == 0;
        if (to) jack_free(to);
        return linked;
    }
#endif
#ifdef MT_LINKS_ALSA
    snd_seq_addr_t source;
    if (api_ == RtMidi::LINUX_ALSA && system_->seq && alsaAddress(name, source))
        return sendsToThisProcess(system_->seq, source);
#endif
    (void)name;
    return true;
}

} // namespace eng::midi
