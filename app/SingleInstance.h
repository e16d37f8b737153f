#pragma once
// One console per logon session: the first start creates the marker, a later one hands over to it.

// Restores the running console's window if it is minimised and brings it to the front, or the box it has open
// (its last active popup), which holds the keyboard; no effect when no top-level window of that class exists.
void ActivateRunningConsole(const wchar_t* ClassName);

// True when another console runs in this logon session and has been brought to the front. The first
// console keeps its marker for the life of its process; the system releases it however the process ends.
bool HandOverToRunningConsole();
