#pragma once

// Loads Qt's own Chinese texts (qtbase_zh_CN from Qt's translations
// directory), so that the standard buttons of the message boxes read "确定",
// as on Windows. Call once after the QApplication exists; false when the
// translation is not installed, and Qt's English stays.
bool install_qt_translation();
