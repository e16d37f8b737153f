#pragma once
// Whether the screen shows the side picture drawn for one scale where the console's window puts it: points of the
// picture, read from the built program's resources, compared with the screen's pixels at the same points of the
// image control. A picture of another scale fails: a smaller one leaves the far corner bare, and a larger one
// shows other colours there, since the picture is drawn anew at each scale rather than stretched.
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "ConsoleSession.h"
#include "Wait.h"
#include "winui/Art.h"

namespace console_test {

struct PicturePoint {
    POINT at;
    COLORREF color;
};

// Empty when the picture cannot be read.
inline std::vector<PicturePoint> SidePicturePoints(UINT artDpi) {
    std::vector<PicturePoint> points;
    const HMODULE module =
        LoadLibraryExW(BuiltConsoleExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return points;
    const ArtPicture& side = ArtPictureNamed(L"SIDEPICTURE");
    const std::wstring name = ArtResourceName(side, artDpi);
    if (const auto picture = static_cast<HBITMAP>(LoadImageW(module, name.c_str(), IMAGE_BITMAP, 0, 0, 0))) {
        const HDC memory = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(memory, picture);
        const auto scaled = [&](int x, int y) {
            return POINT{MulDiv(x, static_cast<int>(artDpi), 96), MulDiv(y, static_cast<int>(artDpi), 96)};
        };
        // The moon, the beam, the sea, the sky, and near the band's far corner (a few pixels in, which a layout's
        // rounding at another scale may take from the picture's edges).
        for (const POINT at : {scaled(28, 38), scaled(40, 100), scaled(30, 210), scaled(120, 20), scaled(145, 332)})
            points.push_back({at, GetPixel(memory, at.x, at.y)});
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(picture);
    }
    FreeLibrary(module);
    return points;
}

// True when every point that lies inside the image control and on the screen shows there at its place, three at
// least (a window grown past the screen's edge by a change of scale keeps its top-left corner).
inline bool ShowsSidePicture(HWND image, const std::vector<PicturePoint>& points) {
    RECT inside{};
    GetClientRect(image, &inside);
    const HDC screen = GetDC(nullptr);
    int seen = 0;
    bool shown = true;
    for (const PicturePoint& point : points) {
        // A point the control itself cuts off cannot show.
        if (!PtInRect(&inside, point.at)) continue;
        POINT at = point.at;
        ClientToScreen(image, &at);
        const COLORREF there = GetPixel(screen, at.x, at.y);
        if (there == CLR_INVALID) continue;
        ++seen;
        shown = shown && there == point.color;
    }
    ReleaseDC(nullptr, screen);
    return shown && seen >= 3;
}

// What the console's window, brought to the front, shows where the side picture drawn for a window of this DPI
// should be: empty when it shows that picture, else the first point that differs.
inline std::string SidePictureFault(const ConsoleSession& session, UINT dpi) {
    const std::vector<PicturePoint> points = SidePicturePoints(ArtDpiFor(dpi));
    if (points.empty()) return "the side picture could not be read from the console";
    harness::BringToForeground(session.Main());
    const HWND image = session.Control(L"Image1");
    if (harness::WaitUntil([&] { return ShowsSidePicture(image, points); })) return {};
    const HDC screen = GetDC(nullptr);
    std::string fault;
    for (const PicturePoint& point : points) {
        POINT at = point.at;
        ClientToScreen(image, &at);
        const COLORREF there = GetPixel(screen, at.x, at.y);
        if (there != CLR_INVALID && there != point.color) {
            char text[160];
            std::snprintf(text,
                          sizeof text,
                          "at (%ld, %ld) of the picture the screen shows %06lx, the picture %06lx",
                          point.at.x,
                          point.at.y,
                          static_cast<unsigned long>(there),
                          static_cast<unsigned long>(point.color));
            fault = text;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    RECT client{};
    GetClientRect(image, &client);
    return (fault.empty() ? std::string("fewer than three of its points on the screen") : fault) + " (the image " +
           std::to_string(client.right) + " x " + std::to_string(client.bottom) + ")";
}

} // namespace console_test
