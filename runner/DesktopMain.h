#pragma once
// The desktop program itself (window, loop), entered from the host activity's main thread once
// the JVM has loaded the library. Returns the process exit code.
int runDesktopProgram(int argc, char** argv);
