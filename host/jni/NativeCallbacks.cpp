// Native methods of the host activity class, found by the JVM through their JNI names.
#include "engine/base/MainThreadQueue.h"
#include "engine/jni/JniHelper.h"
#include "host/NativeHelper.h"

#include <jni.h>
#include <string>

extern "C" {

JNIEXPORT void JNICALL Java_org_musictoy_host_AppActivity_imagePickedCallback(JNIEnv* env, jclass,
                                                                              jstring path) {
    const std::string value = eng::JniHelper::jstring2string(env, path);
    NativeHelper* helper = NativeHelper::getInstance();
    if (helper->onImagePicked) helper->onImagePicked(value);
}

JNIEXPORT void JNICALL Java_org_musictoy_host_AppActivity_photoTakenCallback(JNIEnv* env, jclass,
                                                                             jstring path) {
    const std::string value = eng::JniHelper::jstring2string(env, path);
    NativeHelper* helper = NativeHelper::getInstance();
    if (helper->onPhotoTaken) helper->onPhotoTaken(value);
}

JNIEXPORT void JNICALL Java_org_musictoy_host_AppActivity_videosCallback(JNIEnv*, jclass) {
    NativeHelper* helper = NativeHelper::getInstance();
    if (helper->onVideosClosed) helper->onVideosClosed();
}

// The host answers on a thread of its own; screens are only touched on the main thread, so the
// answer waits in the queue and meets whichever receiver is set when the next frame starts.
JNIEXPORT void JNICALL Java_org_musictoy_host_AppActivity_parentalGateCallback(JNIEnv* env, jclass,
                                                                               jint passed, jstring tag) {
    const bool isPassed = passed == 1;
    std::string tagText = eng::JniHelper::jstring2string(env, tag);
    eng::MainThreadQueue::instance().post([isPassed, tagText = std::move(tagText)] {
        NativeHelper* helper = NativeHelper::getInstance();
        if (helper->onParentalGate) helper->onParentalGate(isPassed, tagText);
    });
}

} // extern "C"
