#pragma once
// The end-to-end runs' scratch folders: the tests' shared temporary folder.
#include "support/TempDir.h"

namespace e2e {
using TempFolder = testsupport::TempDir;
} // namespace e2e
