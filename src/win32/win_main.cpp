#include "win32/application.h"

#include <windows.h>

#include <commctrl.h>

// The command line has no effect.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The common controls of the manifest's version draw the buttons, the
    // lists and the progress bar.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    db_upgrade_pos application(instance);
    return application.run();
}
