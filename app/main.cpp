// Entry of the Pelorin console.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/SingleInstance.h"
#include "formMainConsole/TfrmMainConsole.h"
#include "link/LinkSettingsFile.h"
#include "protocol/ConsolePaths.h"
#include "link/Udp.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "winui/ComOnDemand.h"
#include "winui/Dialogs.h"

namespace {

int RunConsole(HINSTANCE instance, int showCommand) {
    // COM starts only if something on this thread comes to need it.
    const ComOnDemand com;
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                       ICC_BAR_CLASSES | ICC_COOL_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    int exitCode = 0;
    {
        WinsockSession winsock;
        const LinkSecret secret = ReadLinkSecret(ConsoleSettingsPath());
        auto form = TfrmMainConsole::Create(instance, secret);
        form->Show(showCommand);
        exitCode = form->RunMessageLoop();
    }
    return exitCode;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    if (HandOverToRunningConsole()) return 0;
    // The last resort for a failure while the console starts: it does not open, and says why.
    try {
        return RunConsole(instance, showCommand);
    } catch (const std::exception& failure) {
        ShowApplicationError(L"Konsol başlatılamadı.\n\n" + FailureText(failure));
    }
    return 1;
}
