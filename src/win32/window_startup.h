#pragma once

class MainWindow;

// The window's start as the application runs it: the open step, the window
// centred on the screen, shown and painted, and ue_postopen posted, to start
// on the worker once the message loop runs (the connection may take as long
// as its login timeout, and the window paints and answers meanwhile).
void open_main_window(MainWindow& window, bool is_development_run);

// Reads and dispatches the messages of this thread until the window is
// closed (WM_QUIT); returns the quit message's exit status. Dialog keys work
// as in a dialog: Tab, and the access keys of "数据库升级(&U)" and "退出(&E)".
int run_message_loop(MainWindow& window);
