#pragma once
// The application object the engine drives: asked for the rendering-context attributes before
// the surface exists, launched once it does, told about background and foreground.
namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    // True when the launch succeeded; the runner then starts the frame loop.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};

} // namespace eng

// Made by the program that links the engine (the toy): the single application object.
eng::Application* createApplication();
