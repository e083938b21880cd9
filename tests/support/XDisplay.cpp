/*
 * Starts a private Xvfb server for the test process and works it through plain Xlib and XTest. The
 * constructor forks and execs the server, reads the display number that `-displayfd` writes into a
 * pipe, points DISPLAY at it and opens the test's own connection. Captures turn each pixel of an
 * XImage into packed 8-bit RGB, which `Pixels`, `meanDifference` and `writePng` all read. Window
 * and input helpers send requests on a given connection, and most of them end in `settle`, so the
 * server has handled a request before the test looks again.
 */
#include <X11/Xlib.h>

#include "XDisplay.h"
#include "Patience.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarne::test::x11
{
namespace
{
    // Checked with `access` before the fork, so a missing server is reported as a clear message
    // rather than as a child that exits with 127.
    constexpr const char* kServer = "/usr/bin/Xvfb";

    // With no window manager some requests fail (JUCE asks for properties
    // that only a window manager sets); Xlib's default handler would end the
    // process.
    int ignoreErrors (Display*, XErrorEvent*) { return 0; }

    // `XSync` flushes queued requests and waits until the server has handled them. The 5 ms pause
    // then gives other processes a moment to react before the test reads the screen.
    void settle (Display* d)
    {
        XSync (d, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // An unknown keysym name gives NoSymbol, which maps to keycode 0.
    unsigned keyCode (Display* d, const char* keysymName)
    {
        return XKeysymToKeycode (d, XStringToKeysym (keysymName));
    }
}

//==============================================================================

PrivateDisplay::PrivateDisplay (int w, int h, bool sharedMemory)
    : screenWidth (w), screenHeight (h)
{
    // The handler is process-wide, so it also covers connections opened later, such as JUCE's own.
    XSetErrorHandler (ignoreErrors);

    // Kept so that the destructor can restore DISPLAY, or unset it if it was not set before.
    if (const char* current = std::getenv ("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = current;
    }

    // Xvfb reports the display number it picked through this pipe. O_CLOEXEC keeps both ends out
    // of other children; the child clears the flag only on the write end it hands to the server.
    int ready[2];
    if (::access (kServer, X_OK) != 0 || ::pipe2 (ready, O_CLOEXEC) != 0)
    {
        problem = std::string (kServer) + " is missing: install the Debian package xvfb";
        return;
    }

    // For example, w = 1280 and h = 1024 give "1280x1024x24": screen 0 at a depth of 24 bits.
    const auto screen = std::to_string (w) + "x" + std::to_string (h) + "x24";
    const auto fd = std::to_string (ready[1]);
    // Taken before the fork, so the child can tell whether its parent already died before the
    // death signal was armed.
    const auto parent = ::getpid();

    // Made before the fork: the child only calls what is safe there.
    std::vector<const char*> args { kServer, "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                                    "-nolisten", "tcp", "-noreset" };
    if (! sharedMemory)
        args.insert (args.end(), { "-extension", "MIT-SHM" });
    args.push_back (nullptr);

    // A failed fork leaves serverPid at -1. The parent then closes the only write end, so the read
    // loop below sees end of file at once.
    serverPid = ::fork();
    if (serverPid == 0)
    {
        // The server must not outlive a test that crashes.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        // PR_SET_PDEATHSIG only fires on a parent that is still alive. If the parent already
        // exited, the child has been reparented, so it quits instead of leaving an orphaned
        // server.
        if (::getppid() != parent)
            ::_exit (1);

        ::fcntl (ready[1], F_SETFD, 0);
        // Clears FD_CLOEXEC on the write end so that it survives execv and Xvfb can write its
        // number there. The server's stdout and stderr go to /dev/null so its messages stay out of
        // the test output.
        const int null = ::open ("/dev/null", O_RDWR);
        ::dup2 (null, 1);
        ::dup2 (null, 2);
        ::execv (kServer, const_cast<char* const*> (args.data()));
        ::_exit (127);
    }

    ::close (ready[1]);

    // A busy machine may take many seconds to start the server: wait for its
    // display number until the far deadline, through interrupted polls.
    std::string number;
    pollfd p { ready[0], POLLIN, 0 };
    // One deadline for the whole wait. The time left is worked out again on each pass, so retries
    // after EINTR never stretch the total wait.
    const auto deadline = std::chrono::steady_clock::now() + quarne::test::kStall;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const int r = ::poll (&p, 1, (int) left.count());
        if (r < 0 && errno == EINTR)
            continue;
        // A timeout (0) or any error other than EINTR ends the wait.
        if (r <= 0)
            break;
        char c = 0;
        // Reads one character at a time until the newline. For example, "7\n" gives number "7" and
        // displayName ":7". End of file, when the server exits without writing, also stops the
        // loop.
        if (::read (ready[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close (ready[0]);

    // An empty number covers a timeout, a server that exited early, and a failed fork.
    if (serverPid < 0 || number.empty())
    {
        problem = "Xvfb did not start";
        return;
    }

    // Set before any window opens, so that JUCE and other clients in the process connect to this
    // server.
    displayName = ":" + number;
    ::setenv ("DISPLAY", displayName.c_str(), 1);
    // On failure the server keeps running, but `started()` is false and `problem` says why.
    connection = XOpenDisplay (displayName.c_str());
    if (connection == nullptr)
        problem = "cannot connect to " + displayName;
}

PrivateDisplay::~PrivateDisplay()
{
    // The connection is null when starting failed, and then there is nothing to close.
    if (connection != nullptr)
        XCloseDisplay (connection);

    // The server stays until the process ends (the death signal stops it):
    // JUCE keeps its connection open until it shuts down after the tests,
    // and Xlib ends a process whose server went away.

    if (hadDisplay)
        ::setenv ("DISPLAY", previousDisplay.c_str(), 1);
    else
        ::unsetenv ("DISPLAY");
}

// 0 (None) when the display did not start.
Window PrivateDisplay::root() const noexcept
{
    return connection != nullptr ? DefaultRootWindow (connection) : 0;
}

//==============================================================================

std::uint32_t Pixels::at (int x, int y) const noexcept
{
    // Outside the image the value is 0, the same as black, so a caller cannot tell an out-of-range
    // read from a black pixel.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;

    // Row-major, 3 bytes per pixel. For x = 2, y = 1 and width 4, the index is (1*4+2)*3 = 18.
    const auto* p = &rgb[static_cast<std::size_t> ((y * width + x) * 3)];
    return (std::uint32_t (p[0]) << 16) | (std::uint32_t (p[1]) << 8) | p[2];
}

double Pixels::varied() const noexcept
{
    if (empty())
        return 0.0;

    const auto first = at (0, 0);
    std::size_t different = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            different += at (x, y) != first ? 1u : 0u;

    // For example, a 100 x 100 capture with 250 pixels unlike the top-left one gives 0.025. A
    // uniform screen gives 0.
    return static_cast<double> (different) / (static_cast<double> (width) * height);
}

double meanDifference (const Pixels& a, const Pixels& b, int x, int y, int w, int h) noexcept
{
    // Pixels of the area that fall outside either image read as 0 through `at`, so they count as
    // black rather than being skipped.
    double sum = 0.0;
    long n = 0;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
        {
            const auto p = a.at (column, row), q = b.at (column, row);
            for (int shift : { 0, 8, 16 })
                sum += std::abs (static_cast<int> ((p >> shift) & 0xff) - static_cast<int> ((q >> shift) & 0xff));
            // `n` counts channels, not pixels. For example, 0x102030 against 0x000000 gives
            // (16+32+48)/3 = 32. An area with w or h <= 0 gives 0.
            n += 3;
        }
    return n > 0 ? sum / static_cast<double> (n) : 0.0;
}

Pixels capture (Display* d, Window w, int x, int y, int width, int height)
{
    Pixels result;
    // Flushes and finishes the requests queued on this connection before the image is read.
    XSync (d, False);

    auto* image = XGetImage (d, w, x, y, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);
    // A failed read returns an empty `Pixels` with width 0.
    if (image == nullptr)
        return result;

    result.width = width;
    result.height = height;
    result.rgb.resize (static_cast<std::size_t> (width * height * 3));

    // Finds the lowest set bit of the mask, shifts the field down and scales it to 0..255. For
    // example, a red mask of 0xF800 gives shift 11 and mask 0x1F, and a field of 16 becomes
    // 16*255/31 = 131. A zero mask gives 0.
    const auto channel = [] (unsigned long pixel, unsigned long mask) -> std::uint8_t {
        if (mask == 0)
            return 0;
        int shift = 0;
        while ((mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint8_t> (((pixel >> shift) & mask) * 255 / mask);
    };

    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
        {
            // `XGetPixel` copes with any depth and byte order of the image, at the cost of one
            // call per pixel.
            const auto pixel = XGetPixel (image, i, j);
            auto* out = &result.rgb[static_cast<std::size_t> ((j * width + i) * 3)];
            out[0] = channel (pixel, image->red_mask);
            out[1] = channel (pixel, image->green_mask);
            out[2] = channel (pixel, image->blue_mask);
        }

    XDestroyImage (image);
    return result;
}

Pixels captureScreen (Display* d)
{
    const auto screen = DefaultScreen (d);
    return capture (d, DefaultRootWindow (d), 0, 0, DisplayWidth (d, screen), DisplayHeight (d, screen));
}

bool writePng (const Pixels& pixels, const std::string& path)
{
    if (pixels.empty())
        return false;

    auto* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;
    // If libpng hits an error it longjmps back here. `setjmp` then returns nonzero, `ok` becomes
    // false, and the write block is skipped while cleanup below still runs.
    bool ok = info != nullptr && setjmp (png_jmpbuf (png)) == 0;

    if (ok)
    {
        png_init_io (png, file);
        png_set_IHDR (png, info, static_cast<png_uint_32> (pixels.width), static_cast<png_uint_32> (pixels.height), 8,
                      PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info (png, info);
        // Rows are written top to bottom, each width*3 bytes of the packed RGB, which matches
        // 8-bit PNG_COLOR_TYPE_RGB.
        for (int y = 0; y < pixels.height; ++y)
            png_write_row (png, &pixels.rgb[static_cast<std::size_t> (y * pixels.width * 3)]);
        png_write_end (png, nullptr);
    }

    png_destroy_write_struct (&png, info != nullptr ? &info : nullptr);
    // The result of `fclose` counts too, so a failed flush of buffered data also returns false.
    return std::fclose (file) == 0 && ok;
}

std::string saveScreenshot (const Pixels& pixels, const std::string& name)
{
   #ifdef QUARNE_SCREENSHOT_DIR
    const std::filesystem::path folder (QUARNE_SCREENSHOT_DIR);
   #else
    const auto folder = std::filesystem::temp_directory_path() / "quarne-screenshots";
   #endif
    std::error_code ignored;
    // Errors are ignored here: if the folder cannot be made, `writePng` fails and the caller gets
    // an empty path.
    std::filesystem::create_directories (folder, ignored);
    const auto path = (folder / (name + ".png")).string();
    return writePng (pixels, path) ? path : std::string();
}

//==============================================================================

Geometry geometry (Display* d, Window w)
{
    Geometry g;
    XWindowAttributes attributes {};
    // On failure every field stays zero and viewable stays false.
    if (XGetWindowAttributes (d, w, &attributes) == 0)
        return g;

    g.x = attributes.x;
    g.y = attributes.y;
    g.width = attributes.width;
    g.height = attributes.height;
    g.viewable = attributes.map_state == IsViewable;

    Window child = 0;
    // Maps the window's origin into root coordinates, so screenX and screenY are absolute even for
    // a window embedded in a host's.
    XTranslateCoordinates (d, w, DefaultRootWindow (d), 0, 0, &g.screenX, &g.screenY, &child);
    return g;
}

Window parentOf (Display* d, Window w)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Returns 0 when the query fails. The child list is freed because only the parent is wanted.
    if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    return parent;
}

std::vector<Window> childrenOf (Display* d, Window w)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
        return result;
    // Children come in stacking order from bottom to top, as `XQueryTree` lists them.
    result.assign (children, children + count);
    if (children != nullptr)
        XFree (children);
    return result;
}

Window createWindow (Display* d, int x, int y, int width, int height)
{
    const auto screen = DefaultScreen (d);
    // The border width is 0, and the background is the screen's black pixel.
    const auto w = XCreateSimpleWindow (d, DefaultRootWindow (d), x, y, static_cast<unsigned> (width),
                                        static_cast<unsigned> (height), 0, BlackPixel (d, screen), BlackPixel (d, screen));
    XStoreName (d, w, "test host");
    XMapWindow (d, w);
    settle (d);
    return w;
}

void resizeWindow (Display* d, Window w, int width, int height)
{
    XResizeWindow (d, w, static_cast<unsigned> (width), static_cast<unsigned> (height));
    settle (d);
}

void destroyWindow (Display* d, Window w)
{
    XDestroyWindow (d, w);
    settle (d);
}

void sync (Display* d)
{
    XSync (d, False);
}

//==============================================================================

void moveTo (Display* d, int x, int y)
{
    // A screen of -1 means the current screen.
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    settle (d);
}

void click (Display* d, int x, int y, unsigned button, std::initializer_list<const char*> modifiers)
{
    // Modifiers go down before the button and come up after it. `holdButton` settles between press
    // and release, so the program sees them as two events.
    moveTo (d, x, y);
    holdKeys (d, modifiers, true);
    holdButton (d, button, true);
    XTestFakeButtonEvent (d, button, False, CurrentTime);
    holdKeys (d, modifiers, false);
}

void drag (Display* d, int fromX, int fromY, int toX, int toY, int steps)
{
    moveTo (d, fromX, fromY);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    settle (d);
    for (int i = 1; i <= steps; ++i)
        moveTo (d, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    XTestFakeButtonEvent (d, 1, False, CurrentTime);
    settle (d);
}

void pressKey (Display* d, const char* key, std::initializer_list<const char*> modifiers)
{
    // No settle until the end: modifiers down, key down and key up are sent together, and
    // `holdKeys` then releases the modifiers and settles once.
    for (auto* m : modifiers)
        XTestFakeKeyEvent (d, keyCode (d, m), True, CurrentTime);
    XTestFakeKeyEvent (d, keyCode (d, key), True, CurrentTime);
    XTestFakeKeyEvent (d, keyCode (d, key), False, CurrentTime);
    holdKeys (d, modifiers, false);
}

void holdKeys (Display* d, std::initializer_list<const char*> keys, bool down)
{
    for (auto* k : keys)
        XTestFakeKeyEvent (d, keyCode (d, k), down ? True : False, CurrentTime);
    settle (d);
}

void holdButton (Display* d, unsigned button, bool down)
{
    XTestFakeButtonEvent (d, button, down ? True : False, CurrentTime);
    settle (d);
}

void focus (Display* d, Window w)
{
    // With RevertToParent, focus falls to the window's parent if the window becomes unviewable.
    XSetInputFocus (d, w, RevertToParent, CurrentTime);
    settle (d);
}
} // namespace quarne::test::x11
