#pragma once

class MainWindow;

// The window's start as the application runs it: the open step, the window
// centred on the screen and shown, and ue_postopen posted so that it runs once
// the window is displayed (the connection may take as long as its login
// timeout, and the operator should see the window meanwhile).
void open_main_window(MainWindow& window, bool is_development_run);
