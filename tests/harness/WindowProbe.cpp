/*
 * Reads and drives the windows of another process through Win32. Questions to a window go through
 * SendWithTimeout, so a stuck process gives an empty optional, which callers turn into an empty
 * text, -1 or false. Where the answer lands in a struct or buffer, RemoteMemory lends a block
 * inside the owning process: the request is written there, its address is sent, and the answer is
 * copied back. Input takes two routes: messages posted to one given window, and SendInput events
 * that go to whatever window is in front or under the pointer.
 */
#include "WindowProbe.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace harness {

namespace {

// Carries the filters into one EnumWindows call and the matches out, since the callback gets a
// single LPARAM. className is a view: the caller's text must outlive the enumeration.
struct WindowList {
    std::wstring_view className;
    DWORD processId;
    bool visibleOnly;
    std::vector<HWND> found;
};

// Returns TRUE even for a window it rejects, because FALSE would end the enumeration and lose the
// windows behind it.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
    auto& list = *reinterpret_cast<WindowList*>(param);
    if (list.visibleOnly && !IsWindowVisible(window)) {
        return TRUE;
    }
    if (list.processId != 0 && ProcessIdOf(window) != list.processId) {
        return TRUE;
    }
    if (!list.className.empty() && !IsClass(window, list.className)) {
        return TRUE;
    }
    list.found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

// A block of memory inside another process, for messages whose answer goes into a caller's buffer.
class RemoteMemory {
public:
    RemoteMemory(DWORD processId, std::size_t size) {
        // VM_OPERATION is needed to allocate and free the block, VM_READ for Read, VM_WRITE for
        // Write.
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
        if (process_ == nullptr) {
            throw std::runtime_error("OpenProcess failed with error " + std::to_string(GetLastError()));
        }
        address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (address_ == nullptr) {
            CloseHandle(process_);
            throw std::runtime_error("VirtualAllocEx failed with error " + std::to_string(GetLastError()));
        }
    }
    ~RemoteMemory() {
        // MEM_RELEASE demands a size of 0 and frees the whole block. It needs the process handle,
        // so the handle is closed last.
        VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        CloseHandle(process_);
    }
    // A copy would release the same block and handle a second time.
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    // The result is an address in the other process. It may be put into a message or a remote
    // struct, but not dereferenced here.
    char* At(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
    void Write(std::size_t offset, const void* data, std::size_t size) const {
        SIZE_T done = 0;
        WriteProcessMemory(process_, At(offset), data, size, &done);
    }
    void Read(std::size_t offset, void* data, std::size_t size) const {
        SIZE_T done = 0;
        ReadProcessMemory(process_, At(offset), data, size, &done);
    }
    // The text starts as zeros, so a read that copies nothing gives an empty string. Otherwise it
    // is cut at the first terminator: 1024 units read with "Log" in front give 3 characters.
    std::wstring ReadText(std::size_t offset, std::size_t maxChars) const {
        std::wstring text(maxChars, L'\0');
        Read(offset, text.data(), maxChars * sizeof(wchar_t));
        text.resize(std::wcslen(text.c_str()));
        return text;
    }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
};

// Room for the text behind the request struct, in UTF-16 units with the terminator: 1024 * 2 =
// 2048 bytes.
constexpr std::size_t kRemoteTextChars = 1024;

} // namespace

std::optional<LRESULT> SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       std::chrono::milliseconds timeout) {
    DWORD_PTR result = 0;
    // The return value says only whether an answer came; the answer itself goes into result. An
    // answer of 0 is therefore still a value, distinct from nullopt.
    if (!SendMessageTimeoutW(
            window, message, wParam, lParam, SMTO_BLOCK, static_cast<UINT>(timeout.count()), &result)) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(result);
}

std::wstring ClassNameOf(HWND window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 256);
    // A failed call returns 0 and gives an empty name; max keeps a negative length from turning
    // into a huge size.
    return std::wstring(name, static_cast<std::size_t>(std::max(length, 0)));
}

bool IsClass(HWND window, std::wstring_view className) {
    const std::wstring actual = ClassNameOf(window);
    // The lengths are passed because a view need not end in a terminator. The comparison is
    // ordinal, so the user's locale has no say in whether "i" and "I" match.
    return CompareStringOrdinal(actual.data(),
                                static_cast<int>(actual.size()),
                                className.data(),
                                static_cast<int>(className.size()),
                                TRUE) == CSTR_EQUAL;
}

// Asks for the length, then for the text. WM_GETTEXT needs no RemoteMemory, as the system itself
// carries its buffer across processes.
std::wstring TextOf(HWND window) {
    const auto length = SendWithTimeout(window, WM_GETTEXTLENGTH);
    if (!length) {
        return {};
    }
    // WM_GETTEXT counts the terminator in the buffer size: a length of 5 needs 6 units, and the
    // answer is 5 again.
    std::wstring text(static_cast<std::size_t>(*length) + 1, L'\0');
    const auto copied = SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (!copied) {
        return {};
    }
    // The text can change between the two messages, so the second answer is held within the length
    // that the buffer was made for.
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(*copied, 0, *length)));
    return text;
}

std::wstring DesignerNameOf(HWND window) {
    // The property's handle value is the atom itself, not a pointer to anything. A missing
    // property reads as 0.
    const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(window, L"DesignerName")));
    if (atom == 0) {
        return {};
    }
    wchar_t name[256] = {};
    const UINT length = GlobalGetAtomNameW(atom, name, 256);
    return std::wstring(name, length);
}

DWORD ProcessIdOf(HWND window) {
    // Stays 0 when the window no longer exists, which TooltipTextOf relies on.
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

DWORD ThreadIdOf(HWND window) { return GetWindowThreadProcessId(window, nullptr); }

std::vector<HWND> TopLevelWindows(std::wstring_view className, DWORD processId, bool visibleOnly) {
    WindowList list{className, processId, visibleOnly, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&list));
    return list.found;
}

HWND WaitForTopLevelWindow(DWORD processId, std::wstring_view className, std::chrono::milliseconds timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            const auto windows = TopLevelWindows(className, processId, true);
            // Each check enumerates afresh and overwrites found, so after a timeout it holds
            // nullptr and not a window from an earlier check.
            found = windows.empty() ? nullptr : windows.front();
            return found != nullptr;
        },
        timeout);
    return found;
}

bool WaitUntilResponsive(HWND window, std::chrono::milliseconds timeout) {
    // WM_NULL has no effect, so its answer proves only that the thread handles messages. One probe
    // waits 1 s instead of the default 5 s, which lets the timeout be checked more often.
    return WaitUntil([&] { return SendWithTimeout(window, WM_NULL, 0, 0, 1s).has_value(); }, timeout);
}

std::vector<HWND> Descendants(HWND root) {
    std::vector<HWND> found;
    EnumChildWindows(root, CollectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Compares exactly, with case, and stops at the first match in enumeration order. An empty
// designerName matches the first descendant that has no name.
HWND FindControl(HWND root, std::wstring_view designerName) {
    for (HWND child : Descendants(root)) {
        if (DesignerNameOf(child) == designerName) {
            return child;
        }
    }
    return nullptr;
}

std::vector<HWND> FindControls(HWND root, std::wstring_view designerName) {
    std::vector<HWND> found;
    for (HWND child : Descendants(root)) {
        if (DesignerNameOf(child) == designerName) {
            found.push_back(child);
        }
    }
    return found;
}

RECT WindowRectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT RectIn(HWND control, HWND parent) {
    RECT rect = WindowRectOf(control);
    // A RECT is laid out as two POINTs, so both corners are converted in one call. With the
    // parent's client origin at (100, 200) on the screen, (110, 220)-(210, 250) becomes (10,
    // 20)-(110, 50).
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE ClientSizeOf(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

LONG_PTR ExStyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

// All the bits must be set, not just one: WS_CAPTION is two bits, and a window with WS_BORDER
// alone does not have it.
bool HasStyle(HWND window, LONG_PTR bits) { return (StyleOf(window) & bits) == bits; }

bool HasExStyle(HWND window, LONG_PTR bits) { return (ExStyleOf(window) & bits) == bits; }

int CheckStateOf(HWND button) {
    const auto state = SendWithTimeout(button, BM_GETCHECK);
    // A silent window must not look unticked: BST_UNCHECKED is 0.
    return state ? static_cast<int>(*state) : -1;
}

void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless cbSize is set. GetFocus would not do here, as it sees only the
    // calling thread's own queue.
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(ThreadIdOf(window), &info)) {
        return nullptr;
    }
    return info.hwndFocus;
}

// Posts only the two messages; the keyboard state that GetKeyState reports does not change, so
// withAlt does not make Alt look held.
void PostKeyPress(HWND target, UINT virtualKey, bool withAlt) {
    const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    const LPARAM contextBit = withAlt ? (LPARAM{1} << 29) : 0;
    // Bits 0-15 hold the repeat count, 16-23 the scan code, 29 the Alt context; the release adds
    // 30 (was down) and 31 (going up). Scan code 0x21 without Alt gives 0x00210001 down and
    // 0xC0210001 up.
    const LPARAM down = 1 | (static_cast<LPARAM>(scanCode) << 16) | contextBit;
    const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    PostMessageW(target, withAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, down);
    PostMessageW(target, withAlt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, up);
}

bool BringToForeground(HWND window) {
    return WaitUntil(
        [&] {
            if (GetForegroundWindow() != window) {
                // Windows may refuse the request, so success is judged by reading the foreground
                // window back, and a refused request is repeated at the next check.
                SetForegroundWindow(window);
            }
            return GetForegroundWindow() == window;
        },
        5s,
        100ms);
}

bool ClickWithMouse(HWND control) {
    RECT rect{};
    if (!GetWindowRect(control, &rect)) {
        return false;
    }
    // For a control at (100, 50)-(200, 90) this is (150, 86).
    const POINT point{(rect.left + rect.right) / 2, rect.bottom - 4};
    const HWND under = WindowFromPoint(point);
    // Roots are compared, not the windows themselves, so a child or a neighbour in the same
    // top-level window may lie under the point.
    if (under == nullptr || GetAncestor(under, GA_ROOT) != GetAncestor(control, GA_ROOT)) {
        return false;
    }
    if (!SetCursorPos(point.x, point.y)) {
        return false;
    }
    // The events carry no position: the click falls where SetCursorPos has just put the pointer.
    // Sent in one call, press and release cannot have other input between them.
    INPUT inputs[2]{};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

void TypeKey(UINT virtualKey, bool withAlt) {
    if (withAlt) {
        TypeKeys(virtualKey, {VK_MENU});
    } else {
        TypeKeys(virtualKey, {});
    }
}

// Collects the whole chord and sends it in one call, so that no other input slips in between. 'F'
// with {VK_CONTROL} makes four events: Ctrl down, F down, F up, Ctrl up.
void TypeKeys(UINT virtualKey, std::initializer_list<UINT> held) {
    std::vector<INPUT> inputs;
    auto add = [&](UINT vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(vk);
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (UINT modifier : held) {
        add(modifier, false);
    }
    add(virtualKey, false);
    add(virtualKey, true);
    // Releases in reverse order: after Ctrl and Shift went down, Shift comes up first. The
    // iterator steps back before it is read because end() lies past the last modifier.
    for (auto it = held.end(); it != held.begin();) {
        add(*--it, true);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void TypeText(std::wstring_view text) {
    std::vector<INPUT> inputs;
    for (const wchar_t c : text) {
        // With KEYEVENTF_UNICODE the scan code field carries the UTF-16 unit and wVk stays 0. Each
        // unit needs a press and a release, so "ab" makes four events.
        for (const DWORD flags : {DWORD{KEYEVENTF_UNICODE}, DWORD{KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = static_cast<WORD>(c);
            input.ki.dwFlags = flags;
            inputs.push_back(input);
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

std::optional<Selection> SelectionOf(HWND edit) {
    // The answer packs both ends into 16 bits each: enough for the panes, which a datagram fills with at most
    // 8 192 characters. (Wine would carry the two pointers of the message across processes, Windows not.)
    const auto packed = SendWithTimeout(edit, EM_GETSEL);
    // The edit answers -1 when a position does not fit into 16 bits. Otherwise 0x00080003 means
    // the selection [3, 8).
    if (!packed || *packed == -1) return std::nullopt;
    return Selection{LOWORD(*packed), HIWORD(*packed)};
}

int FirstVisibleLineOf(HWND edit) {
    // Lines count from 0, so only a negative number can stand for no answer.
    return static_cast<int>(SendWithTimeout(edit, EM_GETFIRSTVISIBLELINE).value_or(-1));
}

int LineCountOf(HWND edit) { return static_cast<int>(SendWithTimeout(edit, EM_GETLINECOUNT).value_or(-1)); }

// The 0 is the horizontal distance; negative lines scroll up.
void ScrollLines(HWND edit, int lines) { SendWithTimeout(edit, EM_LINESCROLL, 0, lines); }

std::wstring TabCaptionOf(HWND tabControl, int index) {
    // The block holds the struct at offset 0 and the text right behind it. The struct is copied
    // byte for byte, so both processes must have the same pointer size.
    RemoteMemory remote(ProcessIdOf(tabControl), sizeof(TCITEMW) + kRemoteTextChars * sizeof(wchar_t));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // The tab control writes the caption in its own address space, so the pointer must be the
    // remote address.
    item.pszText = reinterpret_cast<LPWSTR>(remote.At(sizeof(TCITEMW)));
    item.cchTextMax = static_cast<int>(kRemoteTextChars);
    remote.Write(0, &item, sizeof(item));
    const wchar_t nothing = L'\0';
    remote.Write(sizeof(TCITEMW), &nothing, sizeof(nothing));
    if (!SendWithTimeout(tabControl, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.At(0)))
             .value_or(0)) {
        return {};
    }
    return remote.ReadText(sizeof(TCITEMW), kRemoteTextChars);
}

// Takes two messages: TB_GETBUTTON turns the index into a command id, and TB_GETBUTTONTEXTW wants
// that id.
std::wstring ToolbarButtonTextOf(HWND toolbar, int index) {
    RemoteMemory remote(ProcessIdOf(toolbar), sizeof(TBBUTTON) + kRemoteTextChars * sizeof(wchar_t));
    if (!SendWithTimeout(toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.At(0)))
             .value_or(0)) {
        return {};
    }
    TBBUTTON button{};
    remote.Read(0, &button, sizeof(button));
    const auto length = SendWithTimeout(toolbar,
                                        TB_GETBUTTONTEXTW,
                                        static_cast<WPARAM>(button.idCommand),
                                        reinterpret_cast<LPARAM>(remote.At(sizeof(TBBUTTON))));
    // The toolbar answers -1 for a button without text.
    if (!length || *length < 0) {
        return {};
    }
    return remote.ReadText(sizeof(TBBUTTON),
                           std::min<std::size_t>(static_cast<std::size_t>(*length) + 1, kRemoteTextChars));
}

std::wstring TooltipTextOf(HWND tooltip, HWND toolOwner, HWND tool) {
    // A tooltip window can go while it is looked at (a balloon ends): a window that is gone has no process, and no
    // text.
    const DWORD owner = ProcessIdOf(tooltip);
    if (owner == 0) return {};
    RemoteMemory remote(owner, sizeof(TTTOOLINFOW) + kRemoteTextChars * sizeof(wchar_t));
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = toolOwner;
    // The tooltip finds a tool by hwnd and uId together; for a tool that is a window, uId is its
    // handle.
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = reinterpret_cast<LPWSTR>(remote.At(sizeof(TTTOOLINFOW)));
    remote.Write(0, &info, sizeof(info));
    const wchar_t nothing = L'\0';
    remote.Write(sizeof(TTTOOLINFOW), &nothing, sizeof(nothing));
    // Only the arrival of an answer is checked. Where the tooltip writes no text, the empty string
    // placed above is read back.
    if (!SendWithTimeout(tooltip, TTM_GETTEXTW, kRemoteTextChars, reinterpret_cast<LPARAM>(remote.At(0)))) {
        return {};
    }
    return remote.ReadText(sizeof(TTTOOLINFOW), kRemoteTextChars);
}

std::vector<std::wstring> ToolTextsOf(HWND tooltip) {
    std::vector<std::wstring> texts;
    const auto count = SendWithTimeout(tooltip, TTM_GETTOOLCOUNT);
    RemoteMemory remote(ProcessIdOf(tooltip), sizeof(TTTOOLINFOW) + kRemoteTextChars * sizeof(wchar_t));
    // Without a count the loop does not run. A tool that cannot be enumerated is skipped, so the
    // result may be shorter than the count.
    for (LRESULT index = 0; index < count.value_or(0); ++index) {
        TTTOOLINFOW info{};
        info.cbSize = sizeof info;
        remote.Write(0, &info, sizeof(info));
        if (!SendWithTimeout(
                 tooltip, TTM_ENUMTOOLSW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.At(0)))
                 .value_or(0))
            continue;
        remote.Read(0, &info, sizeof(info));
        // The first message filled in which tool this is, with no text buffer given. The same
        // struct now goes back with a buffer, to ask for that tool's text.
        info.lpszText = reinterpret_cast<LPWSTR>(remote.At(sizeof(TTTOOLINFOW)));
        remote.Write(0, &info, sizeof(info));
        const wchar_t nothing = L'\0';
        // The block serves all the tools in turn: without this, the previous tool's text could be
        // read again.
        remote.Write(sizeof(TTTOOLINFOW), &nothing, sizeof(nothing));
        if (SendWithTimeout(tooltip, TTM_GETTEXTW, kRemoteTextChars, reinterpret_cast<LPARAM>(remote.At(0))))
            texts.push_back(remote.ReadText(sizeof(TTTOOLINFOW), kRemoteTextChars));
    }
    return texts;
}

std::wstring ToolTextOf(HWND toolOwner, HWND tool) {
    // Hidden windows are searched too, since a tooltip is hidden for as long as it shows no tip.
    for (HWND tips : TopLevelWindows(TOOLTIPS_CLASSW, ProcessIdOf(toolOwner)))
        if (std::wstring text = TooltipTextOf(tips, toolOwner, tool); !text.empty()) return text;
    return {};
}

COLORREF ScreenColorAt(HWND window, POINT clientPoint) {
    ClientToScreen(window, &clientPoint);
    // The device context of the whole screen gives the pixel as displayed, including whatever
    // covers the window.
    HDC screen = GetDC(nullptr);
    const COLORREF color = GetPixel(screen, clientPoint.x, clientPoint.y);
    ReleaseDC(nullptr, screen);
    return color;
}

bool ClickToolbarButton(HWND toolbar, int index) {
    RemoteMemory remote(ProcessIdOf(toolbar), sizeof(RECT));
    if (!SendWithTimeout(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.At(0)))
             .value_or(0)) {
        return false;
    }
    RECT rect{};
    remote.Read(0, &rect, sizeof(rect));
    // The rectangle is in the toolbar's client coordinates, which mouse messages use as well: (24,
    // 2)-(48, 26) gives (36, 14).
    const LPARAM centre = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    PostMessageW(toolbar, WM_MOUSEMOVE, 0, centre);
    PostMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    // True means that the release was queued, not that the button has acted yet.
    return PostMessageW(toolbar, WM_LBUTTONUP, 0, centre) != FALSE;
}

bool SelectTabByKeys(HWND tabControl, int index) {
    const int count = static_cast<int>(SendWithTimeout(tabControl, TCM_GETITEMCOUNT).value_or(0));
    if (index < 0 || index >= count) {
        return false;
    }
    // Each step moves one tab towards index, so count steps are enough: from 0 to 3 of 4 tabs
    // takes three keys, and the fourth step finds the tab selected.
    for (int step = 0; step < count; ++step) {
        const int current = static_cast<int>(SendWithTimeout(tabControl, TCM_GETCURSEL).value_or(-1));
        if (current == index) {
            return true;
        }
        PostKeyPress(tabControl, current < index ? VK_RIGHT : VK_LEFT);
        // The key is only posted. Without this wait the next step could read the old selection and
        // send one key too many.
        WaitUntil([&] { return SendWithTimeout(tabControl, TCM_GETCURSEL).value_or(-1) != current; }, 2s);
    }
    return SendWithTimeout(tabControl, TCM_GETCURSEL).value_or(-1) == index;
}

} // namespace harness
