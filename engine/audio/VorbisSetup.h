#pragma once
// A Vorbis decoder's setup, kept from one file to the next on the same thread. A file's setup
// header carries its codebooks, and building their decode tables took a fifth of decoding one of
// the toy's short sounds; files encoded alike (the same encoder, mode and quality) have the same
// headers byte for byte, so the tables built for one serve the next, whose stream starts afresh
// on them (vorbis_synthesis_restart, what a seek does).
#include <vorbis/codec.h>

#include <string>

namespace eng::audio {

class VorbisSetup {
public:
    // This thread's own; freed when the thread ends.
    static VorbisSetup& forThisThread();

    VorbisSetup() = default;
    VorbisSetup(const VorbisSetup&) = delete;
    VorbisSetup& operator=(const VorbisSetup&) = delete;
    ~VorbisSetup() { clear(); }

    // Ready to decode a new stream with these three header packets (identification, comment,
    // setup): the kept setup restarted when the identification and setup headers are the ones it
    // was built from, a new one built otherwise. False for headers that are not Vorbis.
    bool prepare(const std::string& id, const std::string& comment, const std::string& setup);

    const vorbis_info& info() const { return info_; }
    vorbis_dsp_state& dsp() { return dsp_; }
    vorbis_block& block() { return block_; }

private:
    void clear();

    enum class State { Empty, Headers, Ready } state_ = State::Empty;
    std::string id_, setup_;
    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
};

} // namespace eng::audio
