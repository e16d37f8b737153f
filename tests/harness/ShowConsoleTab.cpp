// For the demo's screenshots: brings the running console to the front on one of its tabs, the way an operator
// with the focus on the tabs does, and prints the window's place on the screen as ImageMagick's crop geometry.
//   ShowConsoleTab.exe <tab index>      prints e.g. 614x490+333+267
#include <cstdio>
#include <cwchar>

#include "WindowProbe.h"

int wmain(int argc, wchar_t** argv) {
    using namespace harness;
    const int tab = argc > 1 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 0;
    const HWND main = WaitForTopLevelWindow(0, L"TfrmMainConsole");
    if (main == nullptr || !WaitUntilResponsive(main)) {
        std::fprintf(stderr, "no console window\n");
        return 1;
    }
    const HWND tabs = FindControl(main, L"PageControl1");
    if (tabs == nullptr || !SelectTabByKeys(tabs, tab)) {
        std::fprintf(stderr, "tab %d could not be selected\n", tab);
        return 1;
    }
    BringToForeground(main);
    const RECT frame = WindowRectOf(main);
    std::printf("%ldx%ld+%ld+%ld\n", Width(frame), Height(frame), frame.left, frame.top);
    return 0;
}
