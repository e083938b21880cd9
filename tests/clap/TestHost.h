#pragma once

// A small CLAP host for tests: loads a .clap file with dlopen, offers the
// host extensions a real host offers, checks that the plug-in calls each of
// them on the thread CLAP allows, and runs audio on a
// thread of its own. It knows nothing of JUCE or of the plug-in's code.

#include "ClapAbi.h"
#include "Patience.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace clap_test
{
//==============================================================================
// A loaded .clap file: entry initialised on load, deinitialised on unload.
class Library
{
public:
    explicit Library (const std::string& path);
    ~Library();

    bool loaded() const noexcept { return factory != nullptr; }
    const std::string& error() const noexcept { return problem; }

    const clapabi::PluginEntry* entry = nullptr;
    const clapabi::PluginFactory* factory = nullptr;

    Library (const Library&) = delete;
    Library& operator= (const Library&) = delete;

private:
    void* handle = nullptr;
    bool initialised = false;
    std::string problem;
};

//==============================================================================
struct HostOptions
{
    bool timers = true;
    bool fds = true;
    bool threadCheck = true;
    bool gui = true;
    bool acceptResize = true;    // the answer to the plug-in's request_resize
};

// One host per plug-in instance: creates it, owns it, records what it asks.
class Host
{
public:
    explicit Host (HostOptions options = {});
    ~Host();

    // Creates and initialises the first plug-in of the library's factory.
    bool create (const Library&, const char* pluginId = nullptr, bool initialise = true);
    void destroy();

    const clapabi::Plugin* plugin = nullptr;

    template <typename Ext>
    const Ext* extension (const char* id) const
    {
        return plugin != nullptr ? static_cast<const Ext*> (plugin->get_extension (plugin, id)) : nullptr;
    }

    // Main thread: fires due timers, ready descriptors and requested callbacks
    // for the given time.
    void pump (std::chrono::milliseconds duration = std::chrono::milliseconds (0));

    // Pumps until done() holds or the limit passes; whether it held. For what
    // the plug-in does in its own time (windows, paints), on a busy machine.
    bool pumpUntil (const std::function<bool()>& done, std::chrono::milliseconds limit = quarne::test::kStall);

    // Runs fn on a thread that the host reports as its audio thread.
    void onAudioThread (const std::function<void()>& fn);

    // What the plug-in asked for.
    std::atomic<int> rescans { 0 };
    std::atomic<std::uint32_t> rescanFlags { 0 };
    std::atomic<int> flushRequests { 0 };
    std::atomic<int> callbackRequests { 0 };      // not yet served by pump
    std::atomic<int> allCallbackRequests { 0 };
    std::atomic<int> restartRequests { 0 };
    std::atomic<int> tailChanges { 0 };
    std::atomic<int> dirtyMarks { 0 };

    // Sizes the plug-in's editor asked for through the host gui.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
    int guiClosed = 0;

    // How pump served the plug-in.
    int timerCalls = 0;
    int fdCalls = 0;
    int fdsLeftReady = 0;     // descriptors still ready right after on_fd

    std::size_t timerCount() const;
    std::vector<int> fds() const;

    // Calls on the wrong thread, or resources left registered.
    std::vector<std::string> violations() const;

    const HostOptions options;

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

private:
    static Host& self (const clapabi::Host* h) { return *static_cast<Host*> (h->host_data); }
    const void* extension (const char* id) const;
    void violation (const std::string& what) const;
    void requireMainThread (const char* call) const;
    bool isMainThread() const;
    static bool isAudioThread();

    clapabi::Host clapHost {};
    const std::thread::id mainThread;

    struct Timer
    {
        std::uint32_t periodMs;
        std::chrono::steady_clock::time_point due;
    };

    mutable std::mutex lock;
    std::map<clapabi::Id, Timer> timers;
    clapabi::Id nextTimerId = 1;
    std::map<int, std::uint32_t> watchedFds;
    mutable std::vector<std::string> problems;
};

//==============================================================================
// Events handed to process or flush, kept sorted by time.
class EventList
{
public:
    void param (std::uint32_t time, clapabi::Id id, double value, std::uint16_t space = clapabi::kCoreEventSpaceId);
    void midi (std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void clear();

    const clapabi::InputEvents* input();

private:
    struct Stored
    {
        std::uint32_t time;
        std::array<std::uint8_t, 64> bytes;
    };
    std::vector<Stored> events;
    std::vector<const clapabi::EventHeader*> sorted;
    clapabi::InputEvents list {};
};

// Events the plug-in pushes; never allocates while it has room.
class OutputEventList
{
public:
    OutputEventList();

    struct Record
    {
        std::uint16_t type;
        clapabi::Id param;
        double value;
    };

    const clapabi::OutputEvents* output() { return &list; }
    const std::vector<Record>& records() const { return pushed; }
    void clear() { pushed.clear(); }

private:
    std::vector<Record> pushed;
    clapabi::OutputEvents list {};
};

//==============================================================================
// Audio for one process call: stereo main in and out, optional sidechain.
class AudioBlock
{
public:
    enum class Sidechain { none, connected, nullData };

    AudioBlock (std::uint32_t frames, Sidechain sidechain = Sidechain::none, bool inPlace = false);

    std::vector<float>& input (int channel)     { return in[static_cast<std::size_t> (channel)]; }
    std::vector<float>& sidechain (int channel) { return side[static_cast<std::size_t> (channel)]; }
    const std::vector<float>& output (int channel) const
    {
        return inPlace ? in[static_cast<std::size_t> (channel)] : out[static_cast<std::size_t> (channel)];
    }

    // Refills the input (which an in-place block overwrites) and clears the output.
    void fillInput (const std::function<float (int channel, std::uint32_t frame)>& source);

    const clapabi::Process* process (EventList* events = nullptr, OutputEventList* outEvents = nullptr);

    const std::uint32_t frames;

private:
    const Sidechain sidechainMode;
    const bool inPlace;
    std::array<std::vector<float>, 2> in, side, out;
    std::array<float*, 2> inPtr {}, sidePtr {}, outPtr {};
    std::array<clapabi::AudioBuffer, 2> inputs {};
    clapabi::AudioBuffer outputs {};
    clapabi::Process proc {};
    EventList noEvents;
    OutputEventList ignoredOutput;
    std::int64_t steadyTime = 0;
};

//==============================================================================
// Streams over memory, optionally a few bytes at a time or failing.
class MemoryOutputStream
{
public:
    explicit MemoryOutputStream (std::size_t maxChunk = SIZE_MAX, std::int64_t failAfter = -1);
    const clapabi::OutputStream* stream() const { return &s; }
    std::vector<std::uint8_t> data;

private:
    std::size_t maxChunk;
    std::int64_t failAfter;
    clapabi::OutputStream s {};
};

class MemoryInputStream
{
public:
    explicit MemoryInputStream (std::vector<std::uint8_t> data, std::size_t maxChunk = SIZE_MAX, std::int64_t failAfter = -1);
    const clapabi::InputStream* stream() const { return &s; }
    std::size_t bytesRead() const { return position; }

private:
    std::vector<std::uint8_t> data;
    std::size_t position = 0;
    std::size_t maxChunk;
    std::int64_t failAfter;
    clapabi::InputStream s {};
};

//==============================================================================
// Convenience for parameter access through the params extension.
struct ParamTable
{
    explicit ParamTable (const Host&);

    const clapabi::PluginParams* params = nullptr;
    std::vector<clapabi::ParamInfo> infos;

    const clapabi::ParamInfo* byName (const std::string& name) const;
    clapabi::Id id (const std::string& name) const;
    std::map<clapabi::Id, double> values (const Host&) const;
};
} // namespace clap_test
