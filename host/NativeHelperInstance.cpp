// What the host bridge is whichever host answers it (the Java activity, or the page).
#include "host/NativeHelper.h"

#include <mutex>

const char* AppActivityClassName = "org/musictoy/host/AppActivity";

NativeHelper* NativeHelper::instance = nullptr;
bool NativeHelper::instanceFlag = false;

NativeHelper* NativeHelper::getInstance() {
    // A host callback on its own thread may be the first user, so creation must not race.
    static std::once_flag created;
    std::call_once(created, [] {
        instance = new NativeHelper();
        instanceFlag = true;
    });
    return instance;
}

float NativeHelper::getDeviceScaleFactor() {
    return 1.0f;
}
