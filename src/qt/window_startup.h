#pragma once

class MainWindow;

// The window's start as the application runs it: the open step, the window
// centred on the screen and shown, and ue_postopen posted, to run on the
// worker once the event loop runs (the connection may take as long as its
// login timeout, and the window paints and answers meanwhile).
void open_main_window(MainWindow& window, bool is_development_run);
