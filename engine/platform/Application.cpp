#include "engine/platform/Application.h"

namespace eng {

namespace {
Application* g_app = nullptr;
}

Application::Application() {
    g_app = this;
}

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() {
    return g_app;
}

} // namespace eng
