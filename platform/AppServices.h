#pragma once
// The platform layers the windows reach, gathered so start-up can hand them on in one piece.

namespace velmora {

class MessageBoxes;
class ProgressWindow;
class CursorControl;
class ScreenInfo;
class SingleInstance;
class AppQuit;
class Launcher;
class HttpClient;
class BalloonTipPlatform;

struct AppServices {
    MessageBoxes* messages = nullptr;
    ProgressWindow* progress = nullptr;
    CursorControl* cursor = nullptr;
    ScreenInfo* screen = nullptr;
    SingleInstance* instance = nullptr;
    AppQuit* quit = nullptr;
    Launcher* launcher = nullptr;
    HttpClient* http = nullptr;
    BalloonTipPlatform* balloons = nullptr;
};

}  // namespace velmora
