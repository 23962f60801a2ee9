#include "win32/application.h"

#include <windows.h>

#include <commctrl.h>

// The command line has no effect.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // An upgrade holds this thread for minutes without reading messages, by
    // design. Windows would then mark the window "Not Responding" and offer
    // to end the program half way through the upgrade.
    DisableProcessWindowsGhosting();
    // The common controls of the manifest's version draw the buttons and lists.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    db_upgrade_pos application(instance);
    return application.run();
}
