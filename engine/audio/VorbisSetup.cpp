/*
 * Keeps one decoder and moves it from stream to stream. prepare() either restarts it or frees it
 * and feeds three header packets to a new one; state_ records how far that got, so clear() frees
 * just what was initialised.
 */
#include "engine/audio/VorbisSetup.h"

#include <cstring>

namespace eng::audio {

namespace {
// The packet borrows the string's bytes without a copy. libvorbis expects the first header to be
// marked as the beginning of the stream.
bool headerIn(vorbis_info& info, vorbis_comment& comment, const std::string& bytes, int number) {
    ogg_packet p{};
    p.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    p.bytes = long(bytes.size());
    p.b_o_s = number == 0;
    p.packetno = number;
    return vorbis_synthesis_headerin(&info, &comment, &p) == 0;
}

bool isCommentHeader(const std::string& bytes) {
    return bytes.size() >= 7 && bytes[0] == 3 && std::memcmp(bytes.data() + 1, "vorbis", 6) == 0;
}
} // namespace

VorbisSetup& VorbisSetup::forThisThread() {
    thread_local VorbisSetup setup;
    return setup;
}

bool VorbisSetup::prepare(const std::string& id, const std::string& comment, const std::string& setup) {
    if (state_ == State::Ready && id == id_ && setup == setup_ && isCommentHeader(comment))
        return vorbis_synthesis_restart(&dsp_) == 0;
    clear();
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
    // Set before parsing, so a failure below frees info_ and comment_ but leaves the unbuilt dsp_
    // and block_ alone.
    state_ = State::Headers;
    if (!headerIn(info_, comment_, id, 0) || !headerIn(info_, comment_, comment, 1) ||
        !headerIn(info_, comment_, setup, 2) || vorbis_synthesis_init(&dsp_, &info_) != 0) {
        clear();
        return false;
    }
    vorbis_block_init(&dsp_, &block_);
    state_ = State::Ready;
    id_ = id;
    setup_ = setup;
    return true;
}

void VorbisSetup::clear() {
    // Freed in reverse order of building, since the block refers to the dsp state and that to the
    // info.
    if (state_ == State::Ready) {
        vorbis_block_clear(&block_);
        vorbis_dsp_clear(&dsp_);
    }
    if (state_ != State::Empty) {
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
    state_ = State::Empty;
    id_.clear();
    setup_.clear();
}

} // namespace eng::audio
