#pragma once
// The screenshot run of scripts/screenshot: the program starts as usual,
// "Öppna" is run with the file named in KVISTRA_SCREENSHOT_OPEN answering
// the open dialog, and the window is written as a PNG to KVISTRA_SCREENSHOT.
// KVISTRA_SCREENSHOT_SIZE is "WIDTHxHEIGHT" (client area) or "max" (the
// screen's available area). Message boxes are answered without showing them
// and printed on standard error. Nothing else reads these variables.

class QApplication;

namespace kvistra {


bool ScreenshotRequested();
int RunScreenshot(QApplication& app);

}  // namespace kvistra
