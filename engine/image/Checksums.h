#pragma once

namespace eng {

// Whether a PNG's checksums (each chunk's CRC, the pixel data's Adler-32) are computed and checked.
// Pictures from outside (downloaded icons, anything a user or a server gave) are always checked.
// The app's own sprite sheets may skip them: they are the content build's output inside the
// package, whose signature already covers every byte, and the sums were a third of decoding them.
enum class Checksums { Verify, SkipForShippedContent };

} // namespace eng
