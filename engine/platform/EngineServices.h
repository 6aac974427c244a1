#pragma once
// Connects the engine's services to one another at start-up: images decoded through the image
// module and found through the file search paths, sprite sheets read as property lists, sound
// and scene files found through the same paths. Safe to call more than once.
namespace eng {

void installEngineServices();

} // namespace eng
