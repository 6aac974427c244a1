#pragma once
// Hands memory freed in bulk (a scene's pictures, the loaders' scratch buffers) back to the system.
// The allocator keeps freed blocks in each thread's pool for reuse, and the loading threads and
// the renderer's workers each have one, so without this they would stay resident.
namespace eng {

void returnFreeMemory();

} // namespace eng
