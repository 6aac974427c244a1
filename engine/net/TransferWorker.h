#pragma once
// The HTTP client's transfer backend for this build: libcurl on a worker thread, or the
// browser's fetch (engine/net/web). Both take TransferJobs and hand back TransferResults.
#ifdef __EMSCRIPTEN__
#include "engine/net/web/FetchWorker.h"
namespace eng::network {
using TransferWorker = FetchWorker;
}
#else
#include "engine/net/CurlWorker.h"
namespace eng::network {
using TransferWorker = CurlWorker;
}
#endif
