#pragma once
// The application's screens: fills the screen registry (helpers/ScreenRegistry.h) with every
// screen of the toy. The application object does it when it is made.
#include "helpers/ScreenRegistry.h"

void installAppScreens();
