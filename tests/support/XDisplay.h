#pragma once

// A display of its own for a test that puts windows on the screen, and what
// a person does there: look at windows, take screenshots, click and type.
// Plain Xlib and XTest, no JUCE, so that the CLAP test host can use it too.
//
// Input goes through the X server (XTest), so it reaches whatever window is
// under the pointer or has the focus, exactly as a real mouse and keyboard
// would; the program under test must then run its event loop to see it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Xlib's own header defines macros (None, Bool, Status...) that clash with
// other code; the handles are declared here as Xlib lays them out.
struct _XDisplay;

namespace quarne::test::x11
{
using Display = ::_XDisplay;
using Window = unsigned long;

//==============================================================================
// An Xvfb server of the given screen size, private to this test process, so
// that tests running side by side never see each other's windows and the
// screen size is the test's to choose. DISPLAY points at it from construction
// until destruction: make it before anything in the process opens a window,
// since an X client (JUCE among them) keeps the display it first opened.
// The server has no window manager: a window stays where it is created.
// Without shared memory its clients draw with plain image requests, which
// bring no completion events back.
class PrivateDisplay
{
public:
    PrivateDisplay (int width = 1280, int height = 1024, bool sharedMemory = true);
    ~PrivateDisplay();

    bool started() const noexcept { return connection != nullptr; }
    const std::string& error() const noexcept { return problem; }
    const std::string& name() const noexcept { return displayName; }

    // The test's own connection to the server (not the plug-in's).
    Display* display() const noexcept { return connection; }
    Window root() const noexcept;
    int width() const noexcept { return screenWidth; }
    int height() const noexcept { return screenHeight; }

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

private:
    int screenWidth, screenHeight;
    int serverPid = -1;
    Display* connection = nullptr;
    std::string displayName, previousDisplay, problem;
    bool hadDisplay = false;
};

//==============================================================================
// Pixels read back from the screen, 8-bit RGB.
struct Pixels
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    bool empty() const noexcept { return width <= 0 || height <= 0; }
    // 0xRRGGBB at (x, y); 0 outside.
    std::uint32_t at (int x, int y) const noexcept;
    // Share of pixels that differ from the colour of the first one.
    double varied() const noexcept;
};

// Mean difference per channel (0..255) of two screenshots inside the area
// (x, y, w, h).
double meanDifference (const Pixels& a, const Pixels& b, int x, int y, int w, int h) noexcept;

// What the screen shows in the area (x, y, w, h) of a window (the root
// window: the whole screen). Child windows of other clients are included.
Pixels capture (Display*, Window, int x, int y, int w, int h);
Pixels captureScreen (Display*);

bool writePng (const Pixels&, const std::string& path);

// Where tests leave their screenshots for a person to look at:
// <build>/screenshots/<name>.png. Returns the path written, empty on failure.
std::string saveScreenshot (const Pixels&, const std::string& name);

//==============================================================================
// Windows

struct Geometry
{
    int x = 0, y = 0;            // relative to the parent
    int screenX = 0, screenY = 0;
    int width = 0, height = 0;
    bool viewable = false;       // mapped, and every ancestor mapped
};

Geometry geometry (Display*, Window);
Window parentOf (Display*, Window);
std::vector<Window> childrenOf (Display*, Window);

// A plain top-level window at (x, y), mapped, as a host makes for an editor.
Window createWindow (Display*, int x, int y, int width, int height);
void resizeWindow (Display*, Window, int width, int height);
void destroyWindow (Display*, Window);

// Waits until the server has handled every request made so far.
void sync (Display*);

//==============================================================================
// Input, at screen coordinates.

void moveTo (Display*, int x, int y);
// With modifier keys held (keysym names, as for pressKey).
void click (Display*, int x, int y, unsigned button = 1, std::initializer_list<const char*> modifiers = {});
void drag (Display*, int fromX, int fromY, int toX, int toY, int steps = 12);

// Presses a key with modifiers held (keysym names: "z", "Control_L",
// "Shift_L", "Alt_L", "Return"...), then releases all.
void pressKey (Display*, const char* key, std::initializer_list<const char*> modifiers = {});

// Keys (keysym names) or a mouse button going down or up alone, for input
// that a program must see in steps: click and pressKey send all at once.
void holdKeys (Display*, std::initializer_list<const char*> keys, bool down);
void holdButton (Display*, unsigned button, bool down);

// Gives the keyboard focus to a window, as a window manager does on a click.
void focus (Display*, Window);
} // namespace quarne::test::x11
