#pragma once

// The window asks for the faces of a Chinese Windows system. Where they are
// not installed (most Linux systems), Qt is told which installed faces stand
// in for them, so that Chinese text still renders in a CJK face rather than
// as empty boxes. Call once after the QApplication exists.
void install_font_fallbacks();
