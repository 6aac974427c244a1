// Stand-in until the desktop program lands: proves the way in from the JVM.
#include "runner/DesktopMain.h"

#include <cstdio>

int runDesktopProgram(int argc, char** argv) {
    std::printf("music-toy: started with %d argument(s)\n", argc - 1);
    for (int i = 1; i < argc; ++i)
        std::printf("music-toy: argument %s\n", argv[i]);
    std::fflush(stdout);
    return 0;
}
