/*
 * Hosts one CLAP plug-in for tests and records how the plug-in treats it. Library opens the binary
 * and finds its factory, and Host creates the plug-in from that factory. The plug-in's host
 * callbacks reach the Host through host_data, and they log counters and thread violations under
 * one mutex. pump, run on the main thread, serves the callbacks, timers and descriptors the
 * plug-in asked for. EventList, OutputEventList, AudioBlock and the memory streams build the
 * structures that process and state calls take, and ParamTable reads parameters through the params
 * extension.
 */
#include "TestHost.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>

namespace clap_test
{
namespace
{
    // Set only inside the thread that onAudioThread starts, so every other thread, including the
    // main one, reads false.
    thread_local bool onHostAudioThread = false;

    // Zeroes all 64 bytes of the storage and then views them as T, so any field the caller leaves
    // unset reads as zero.
    template <typename T>
    T* asBytes (std::array<std::uint8_t, 64>& storage)
    {
        // Keeps every event type inside EventList::Stored::bytes.
        static_assert (sizeof (T) <= 64);
        std::memset (storage.data(), 0, storage.size());
        return reinterpret_cast<T*> (storage.data());
    }
}

//==============================================================================

Library::Library (const std::string& path)
{
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and not partway
    // through a test.
    handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        // Each failure path leaves factory null, so loaded() reports false and error() holds the
        // reason.
        problem = std::string ("dlopen: ") + ::dlerror();
        return;
    }

    entry = static_cast<const clapabi::PluginEntry*> (::dlsym (handle, clapabi::kEntrySymbol));
    if (entry == nullptr)
    {
        problem = "no clap_entry symbol";
        return;
    }

    if (! clapabi::isCompatible (entry->clap_version))
    {
        problem = "incompatible CLAP version";
        return;
    }

    if (! entry->init (path.c_str()))
    {
        problem = "clap_entry.init failed";
        return;
    }

    // Set before the factory lookup, so the destructor still calls deinit when init succeeded but
    // the factory is missing.
    initialised = true;
    factory = static_cast<const clapabi::PluginFactory*> (entry->get_factory (clapabi::kPluginFactoryId));
    if (factory == nullptr)
        problem = "no plug-in factory";
}

Library::~Library()
{
    // deinit has to run before dlclose unmaps the code it calls.
    if (initialised)
        entry->deinit();

    if (handle != nullptr)
        ::dlclose (handle);
}

//==============================================================================

Host::Host (HostOptions o)
    : options (o), mainThread (std::this_thread::get_id())
{
    // host_data points back at this Host, and self() turns it back into a Host in every callback,
    // which is why Host cannot be copied.
    clapHost.clap_version = clapabi::kVersion;
    clapHost.host_data = this;
    clapHost.name = "QUARNE test host";
    clapHost.vendor = "Zelk DSP";
    clapHost.url = "";
    clapHost.version = "1.0";
    clapHost.get_extension = [] (const clapabi::Host* h, const char* id) { return self (h).extension (id); };
    // request_process is accepted and ignored, because tests drive process calls themselves.
    clapHost.request_restart = [] (const clapabi::Host* h) { ++self (h).restartRequests; };
    clapHost.request_process = [] (const clapabi::Host*) {};
    // callbackRequests is cleared by pump and allCallbackRequests never is, so tests can tell
    // pending requests from the total.
    clapHost.request_callback = [] (const clapabi::Host* h) {
        ++self (h).callbackRequests;
        ++self (h).allCallbackRequests;
    };
}

Host::~Host()
{
    destroy();
}

bool Host::create (const Library& library, const char* pluginId, bool initialise)
{
    // Refuses when the library has no factory or when this Host already holds a plug-in, so one
    // Host owns at most one instance.
    if (! library.loaded() || plugin != nullptr)
        return false;

    if (pluginId == nullptr)
    {
        // A null pluginId selects descriptor 0 of the factory.
        const auto* descriptor = library.factory->get_plugin_descriptor (library.factory, 0);
        if (descriptor == nullptr)
            return false;
        pluginId = descriptor->id;
    }

    plugin = library.factory->create_plugin (library.factory, &clapHost, pluginId);
    if (plugin == nullptr)
        return false;

    // A plug-in that fails init is destroyed at once, so plugin stays null after any failed
    // create.
    if (initialise && ! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
        return false;
    }

    return true;
}

void Host::destroy()
{
    if (plugin == nullptr)
        return;

    // The plug-in is destroyed first, so any timer or descriptor still registered afterwards is
    // one it failed to unregister.
    plugin->destroy (plugin);
    plugin = nullptr;

    const std::lock_guard guard (lock);
    if (! timers.empty())
        problems.push_back ("timers left registered after destroy");
    if (! watchedFds.empty())
        problems.push_back ("file descriptors left registered after destroy");
}

bool Host::isMainThread() const
{
    return std::this_thread::get_id() == mainThread;
}

bool Host::isAudioThread()
{
    return onHostAudioThread;
}

// const because problems and lock are mutable, which lets const callbacks record violations.
void Host::violation (const std::string& what) const
{
    const std::lock_guard guard (lock);
    problems.push_back (what);
}

void Host::requireMainThread (const char* call) const
{
    if (! isMainThread())
        violation (std::string (call) + " called off the main thread");
}

std::vector<std::string> Host::violations() const
{
    const std::lock_guard guard (lock);
    return problems;
}

std::size_t Host::timerCount() const
{
    const std::lock_guard guard (lock);
    return timers.size();
}

// Copied under the lock so that pump can poll without holding it; the result is in ascending fd
// order because watchedFds is a map.
std::vector<int> Host::fds() const
{
    const std::lock_guard guard (lock);
    std::vector<int> result;
    for (auto& [fd, flags] : watchedFds)
        result.push_back (fd);
    return result;
}

// The extension tables are function statics shared by every Host, and each entry finds its own
// Host through host_data, so sharing them is correct.
const void* Host::extension (const char* id) const
{
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    static const clapabi::HostThreadCheck threadCheck {
        [] (const clapabi::Host* h) { return self (h).isMainThread(); },
        [] (const clapabi::Host*) { return isAudioThread(); },
    };

    static const clapabi::HostParams params {
        [] (const clapabi::Host* h, std::uint32_t flags) {
            auto& host = self (h);
            host.requireMainThread ("params.rescan");
            ++host.rescans;
            host.rescanFlags |= flags;
        },
        [] (const clapabi::Host* h, clapabi::Id, std::uint32_t) { self (h).requireMainThread ("params.clear"); },
        [] (const clapabi::Host* h) {
            auto& host = self (h);
            if (isAudioThread())
                host.violation ("params.request_flush called on the audio thread");
            ++host.flushRequests;
        },
    };

    static const clapabi::HostState state {
        [] (const clapabi::Host* h) {
            self (h).requireMainThread ("state.mark_dirty");
            ++self (h).dirtyMarks;
        },
    };

    static const clapabi::HostLatency latency {
        [] (const clapabi::Host* h) { self (h).requireMainThread ("latency.changed"); },
    };

    static const clapabi::HostTail tail {
        [] (const clapabi::Host* h) {
            if (! isAudioThread())
                self (h).violation ("tail.changed called off the audio thread");
            ++self (h).tailChanges;
        },
    };

    static const clapabi::HostAudioPorts audioPorts {
        [] (const clapabi::Host*, std::uint32_t) { return true; },
        [] (const clapabi::Host* h, std::uint32_t) { self (h).requireMainThread ("audio-ports.rescan"); },
    };

    static const clapabi::HostLog log {
        [] (const clapabi::Host* h, clapabi::LogSeverity severity, const char* message) {
            // Only error severity and above counts as a violation, and a null message is recorded
            // as an empty one.
            if (severity >= clapabi::kLogError)
                self (h).violation (std::string ("plug-in logged an error: ") + (message != nullptr ? message : ""));
        },
    };

    static const clapabi::HostTimerSupport timerSupport {
        [] (const clapabi::Host* h, std::uint32_t periodMs, clapabi::Id* timerId) {
            auto& host = self (h);
            host.requireMainThread ("timer-support.register_timer");
            if (timerId == nullptr)
                return false;

            // Ids start at 1 and are never reused within one Host.
            const std::lock_guard guard (host.lock);
            *timerId = host.nextTimerId++;
            // The stored period is at least 1 ms, but the first due time uses the raw period, so a
            // 0 ms timer fires on the next pump and then every millisecond.
            host.timers[*timerId] = { std::max<std::uint32_t> (periodMs, 1),
                                      std::chrono::steady_clock::now() + std::chrono::milliseconds (periodMs) };
            return true;
        },
        [] (const clapabi::Host* h, clapabi::Id timerId) {
            auto& host = self (h);
            host.requireMainThread ("timer-support.unregister_timer");
            const std::lock_guard guard (host.lock);
            return host.timers.erase (timerId) == 1;
        },
    };

    static const clapabi::HostPosixFdSupport fdSupport {
        [] (const clapabi::Host* h, int fd, std::uint32_t flags) {
            auto& host = self (h);
            host.requireMainThread ("posix-fd-support.register_fd");
            const std::lock_guard guard (host.lock);
            // Registering an fd that is already watched returns false and keeps the old flags.
            return host.watchedFds.emplace (fd, flags).second;
        },
        [] (const clapabi::Host* h, int fd, std::uint32_t flags) {
            auto& host = self (h);
            host.requireMainThread ("posix-fd-support.modify_fd");
            const std::lock_guard guard (host.lock);
            const auto it = host.watchedFds.find (fd);
            if (it == host.watchedFds.end())
                return false;
            it->second = flags;
            return true;
        },
        [] (const clapabi::Host* h, int fd) {
            auto& host = self (h);
            host.requireMainThread ("posix-fd-support.unregister_fd");
            const std::lock_guard guard (host.lock);
            return host.watchedFds.erase (fd) == 1;
        },
    };

    static const clapabi::HostGui gui {
        [] (const clapabi::Host* h) { self (h).requireMainThread ("gui.resize_hints_changed"); },
        [] (const clapabi::Host* h, std::uint32_t width, std::uint32_t height) {
            auto& host = self (h);
            host.requireMainThread ("gui.request_resize");
            // Every request is recorded, whatever answer options.acceptResize gives.
            host.resizeRequests.emplace_back (width, height);
            return host.options.acceptResize;
        },
        [] (const clapabi::Host* h) { self (h).requireMainThread ("gui.request_show"); return true; },
        [] (const clapabi::Host* h) { self (h).requireMainThread ("gui.request_hide"); return true; },
        [] (const clapabi::Host* h, bool) {
            self (h).requireMainThread ("gui.closed");
            ++self (h).guiClosed;
        },
    };

    // Thread check, gui, timers and fds can be switched off through HostOptions; the other
    // extensions are always offered.
    if (is (clapabi::kExtThreadCheck))    return options.threadCheck ? &threadCheck : nullptr;
    if (is (clapabi::kExtGui))            return options.gui ? &gui : nullptr;
    if (is (clapabi::kExtParams))         return &params;
    if (is (clapabi::kExtState))          return &state;
    if (is (clapabi::kExtLatency))        return &latency;
    if (is (clapabi::kExtTail))           return &tail;
    if (is (clapabi::kExtAudioPorts))     return &audioPorts;
    if (is (clapabi::kExtLog))            return &log;
    if (is (clapabi::kExtTimerSupport))   return options.timers ? &timerSupport : nullptr;
    if (is (clapabi::kExtPosixFdSupport)) return options.fds ? &fdSupport : nullptr;
    return nullptr;
}

void Host::pump (std::chrono::milliseconds duration)
{
    const auto until = std::chrono::steady_clock::now() + duration;

    // do-while, so a zero duration still makes exactly one pass.
    do
    {
        if (plugin == nullptr)
            return;

        // exchange(0) folds any number of request_callback calls since the last pass into a single
        // on_main_thread call.
        if (callbackRequests.exchange (0) > 0)
            plugin->on_main_thread (plugin);

        // Timers that are due.
        std::vector<clapabi::Id> due;
        {
            // Due ids are gathered under the lock and on_timer runs after it is released; the
            // mutex is not recursive, so a plug-in that registers or unregisters a timer inside
            // on_timer would otherwise deadlock.
            const std::lock_guard guard (lock);
            const auto now = std::chrono::steady_clock::now();
            for (auto& [id, timer] : timers)
                if (timer.due <= now)
                {
                    due.push_back (id);
                    // The next due time counts from now, so a timer that falls behind fires once
                    // and does not catch up on missed periods.
                    timer.due = now + std::chrono::milliseconds (timer.periodMs);
                }
        }

        if (! due.empty())
            if (const auto* ext = extension<clapabi::PluginTimerSupport> (clapabi::kExtTimerSupport))
                for (auto id : due)
                {
                    ext->on_timer (plugin, id);
                    ++timerCalls;
                }

        // Descriptors that are ready.
        std::vector<pollfd> ready;
        for (auto fd : fds())
            ready.push_back ({ fd, POLLIN, 0 });

        // Waits up to 1 ms for input; when nothing is watched or nothing becomes ready, the else
        // branch sleeps 1 ms instead.
        if (! ready.empty() && ::poll (ready.data(), static_cast<nfds_t> (ready.size()), 1) > 0)
        {
            if (const auto* ext = extension<clapabi::PluginPosixFdSupport> (clapabi::kExtPosixFdSupport))
                for (auto& p : ready)
                    if (p.revents != 0)
                    {
                        ext->on_fd (plugin, p.fd, clapabi::kFdRead);
                        ++fdCalls;

                        // A zero-timeout poll right after on_fd shows whether the plug-in drained
                        // the descriptor; one still readable adds to fdsLeftReady.
                        pollfd again { p.fd, POLLIN, 0 };
                        if (::poll (&again, 1, 0) > 0)
                            ++fdsLeftReady;
                    }
        }
        else
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    } while (std::chrono::steady_clock::now() < until);
}

bool Host::pumpUntil (const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;

    // done() is checked before each 10 ms pump, so this can run up to one slice past the limit and
    // returns true at once if done already holds.
    while (! done())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        pump (std::chrono::milliseconds (10));
    }

    return true;
}

void Host::onAudioThread (const std::function<void()>& fn)
{
    // fn is captured by reference, which is valid because join waits for the thread to finish
    // before fn can go out of scope.
    std::thread audio ([&fn] {
        onHostAudioThread = true;
        fn();
    });
    audio.join();
}

//==============================================================================

void EventList::param (std::uint32_t time, clapabi::Id id, double value, std::uint16_t space)
{
    // The event is written into storage owned by events, and sorted only points into that storage.
    auto& stored = events.emplace_back();
    stored.time = time;
    auto* e = asBytes<clapabi::EventParamValue> (stored.bytes);
    e->header = { sizeof (clapabi::EventParamValue), time, space, clapabi::kEventParamValue, 0 };
    e->param_id = id;
    // -1 in each of these fields leaves the value unbound to any note, port, channel or key.
    e->note_id = -1;
    e->port_index = -1;
    e->channel = -1;
    e->key = -1;
    e->value = value;
}

void EventList::midi (std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    auto& stored = events.emplace_back();
    stored.time = time;
    auto* e = asBytes<clapabi::EventMidi> (stored.bytes);
    e->header = { sizeof (clapabi::EventMidi), time, clapabi::kCoreEventSpaceId, clapabi::kEventMidi, 0 };
    e->port_index = 0;
    e->data[0] = status;
    e->data[1] = data1;
    e->data[2] = data2;
}

void EventList::clear()
{
    events.clear();
    sorted.clear();
}

const clapabi::InputEvents* EventList::input()
{
    // stable_sort keeps insertion order among events with the same time, e.g. two param events at
    // time 5 reach the plug-in in the order they were added.
    std::stable_sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.time < b.time; });
    // The pointers go stale if events grows, so input() has to be called again after any later
    // param or midi call.
    sorted.clear();
    for (auto& e : events)
        sorted.push_back (reinterpret_cast<const clapabi::EventHeader*> (e.bytes.data()));

    list.ctx = &sorted;
    list.size = [] (const clapabi::InputEvents* l) {
        return static_cast<std::uint32_t> (static_cast<std::vector<const clapabi::EventHeader*>*> (l->ctx)->size());
    };
    list.get = [] (const clapabi::InputEvents* l, std::uint32_t index) -> const clapabi::EventHeader* {
        const auto& all = *static_cast<std::vector<const clapabi::EventHeader*>*> (l->ctx);
        return index < all.size() ? all[index] : nullptr;
    };
    return &list;
}

OutputEventList::OutputEventList()
{
    // try_push refuses once the reserved 4096 records are full, so pushing never reallocates on
    // the audio thread.
    pushed.reserve (4096);
    list.ctx = this;
    list.try_push = [] (const clapabi::OutputEvents* l, const clapabi::EventHeader* e) {
        auto& self = *static_cast<OutputEventList*> (l->ctx);
        if (e == nullptr || self.pushed.size() == self.pushed.capacity())
            return false;

        // Events of other types are kept with their type only, an invalid param and value 0.
        Record r { e->type, clapabi::kInvalidId, 0.0 };
        // Size is checked before the cast, so a header that reports too small a size is not read
        // as the larger struct.
        if (e->type == clapabi::kEventParamValue && e->size >= sizeof (clapabi::EventParamValue))
        {
            const auto* v = reinterpret_cast<const clapabi::EventParamValue*> (e);
            r.param = v->param_id;
            r.value = v->value;
        }
        else if ((e->type == clapabi::kEventParamGestureBegin || e->type == clapabi::kEventParamGestureEnd)
                 && e->size >= sizeof (clapabi::EventParamGesture))
        {
            r.param = reinterpret_cast<const clapabi::EventParamGesture*> (e)->param_id;
        }

        self.pushed.push_back (r);
        return true;
    };
}

//==============================================================================

AudioBlock::AudioBlock (std::uint32_t n, Sidechain mode, bool place)
    : frames (n), sidechainMode (mode), inPlace (place)
{
    // Two channels each for main input, sidechain and output, zero-filled.
    for (std::size_t c = 0; c < 2; ++c)
    {
        in[c].assign (n, 0.0f);
        side[c].assign (n, 0.0f);
        out[c].assign (n, 0.0f);
        inPtr[c] = in[c].data();
        sidePtr[c] = side[c].data();
        // In place, the output pointers alias the input buffers, so the plug-in overwrites the
        // input.
        outPtr[c] = inPlace ? in[c].data() : out[c].data();
    }

    inputs[0] = { inPtr.data(), nullptr, 2, 0, 0 };
    // nullData passes a null channel array that still claims two channels.
    inputs[1] = { mode == Sidechain::nullData ? nullptr : sidePtr.data(), nullptr, 2, 0, 0 };
    outputs = { outPtr.data(), nullptr, 2, 0, 0 };
}

void AudioBlock::fillInput (const std::function<float (int, std::uint32_t)>& source)
{
    for (int c = 0; c < 2; ++c)
        for (std::uint32_t i = 0; i < frames; ++i)
            in[static_cast<std::size_t> (c)][i] = source (c, i);

    // Clears the output so that a plug-in which writes nothing shows up as silence, not as the
    // last block.
    if (! inPlace)
        for (auto& o : out)
            std::fill (o.begin(), o.end(), 0.0f);
}

const clapabi::Process* AudioBlock::process (EventList* events, OutputEventList* outEvents)
{
    proc.steady_time = steadyTime;
    // Advances by one block per call, e.g. with 256 frames the steady times run 0, 256, 512.
    steadyTime += frames;
    proc.frames_count = frames;
    proc.transport = nullptr;
    proc.audio_inputs = inputs.data();
    // Without a sidechain only the main input is reported, although inputs[1] is still filled in.
    proc.audio_inputs_count = sidechainMode == Sidechain::none ? 1 : 2;
    proc.audio_outputs = &outputs;
    proc.audio_outputs_count = 1;
    // With no lists given, the block's own empty list and a discarded output list are used.
    proc.in_events = (events != nullptr ? events : &noEvents)->input();
    proc.out_events = (outEvents != nullptr ? outEvents : &ignoredOutput)->output();
    return &proc;
}

//==============================================================================

MemoryOutputStream::MemoryOutputStream (std::size_t chunk, std::int64_t fail)
    : maxChunk (chunk), failAfter (fail)
{
    s.ctx = this;
    s.write = [] (const clapabi::OutputStream* os, const void* buffer, std::uint64_t size) -> std::int64_t {
        auto& self = *static_cast<MemoryOutputStream*> (os->ctx);
        // The limit is checked before each write, so the data can pass it; e.g. failAfter 10 and
        // maxChunk 4 store 4, 8 and 12 bytes, then fail.
        if (self.failAfter >= 0 && static_cast<std::int64_t> (self.data.size()) >= self.failAfter)
            return -1;

        // Writes at most maxChunk bytes and returns the count, so callers have to loop to write
        // everything.
        const auto n = std::min<std::uint64_t> (size, self.maxChunk);
        const auto* bytes = static_cast<const std::uint8_t*> (buffer);
        self.data.insert (self.data.end(), bytes, bytes + n);
        return static_cast<std::int64_t> (n);
    };
}

MemoryInputStream::MemoryInputStream (std::vector<std::uint8_t> d, std::size_t chunk, std::int64_t fail)
    : data (std::move (d)), maxChunk (chunk), failAfter (fail)
{
    s.ctx = this;
    s.read = [] (const clapabi::InputStream* is, void* buffer, std::uint64_t size) -> std::int64_t {
        auto& self = *static_cast<MemoryInputStream*> (is->ctx);
        // Fails once at least failAfter bytes have been read, e.g. failAfter 6 and maxChunk 4 read
        // 4, then 4, then fail.
        if (self.failAfter >= 0 && static_cast<std::int64_t> (self.position) >= self.failAfter)
            return -1;

        // Bounded by the bytes left, so position never passes the data size, and at the end this
        // returns 0.
        const auto n = std::min<std::uint64_t> ({ size, self.maxChunk, self.data.size() - self.position });
        if (n > 0) // an empty state has no data to copy from
            std::memcpy (buffer, self.data.data() + self.position, n);
        self.position += n;
        return static_cast<std::int64_t> (n);
    };
}

//==============================================================================

ParamTable::ParamTable (const Host& host)
{
    // Without a params extension, infos stays empty and params stays null.
    params = host.extension<clapabi::PluginParams> (clapabi::kExtParams);
    if (params == nullptr)
        return;

    const auto count = params->count (host.plugin);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        clapabi::ParamInfo info {};
        // Indices whose get_info fails are skipped, so infos can hold fewer entries than count
        // reports.
        if (params->get_info (host.plugin, i, &info))
            infos.push_back (info);
    }
}

const clapabi::ParamInfo* ParamTable::byName (const std::string& name) const
{
    // The first parameter with that exact name wins.
    for (auto& info : infos)
        if (name == info.name)
            return &info;
    return nullptr;
}

clapabi::Id ParamTable::id (const std::string& name) const
{
    const auto* info = byName (name);
    // An unknown name gives kInvalidId, not an error.
    return info != nullptr ? info->id : clapabi::kInvalidId;
}

std::map<clapabi::Id, double> ParamTable::values (const Host& host) const
{
    std::map<clapabi::Id, double> result;
    for (auto& info : infos)
    {
        double v = 0.0;
        // Only parameters whose get_value succeeds appear in the map.
        if (params->get_value (host.plugin, info.id, &v))
            result[info.id] = v;
    }
    return result;
}
} // namespace clap_test
