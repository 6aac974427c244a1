#include "engine/base/ReturnFreeMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void returnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace eng
