/*
 * Declares, as plain structs, enums and constants, the CLAP interface that a host and this plug-in
 * exchange by pointer. A host looks up the PluginEntry exported under kEntrySymbol and calls init.
 * It then asks get_factory for kPluginFactoryId and creates a Plugin through the PluginFactory.
 * Each optional feature is reached afterwards by passing one of the extension id strings to
 * get_extension and casting the returned table. During processing, events travel as
 * EventHeader-prefixed records through InputEvents and OutputEvents inside a Process block.
 */
#pragma once

// The part of the CLAP 1.2.7 C ABI that QUARNE and its test host use.
//
// Written from the public CLAP specification. Only the binary layout, the
// numbers and the id strings have to match what hosts expect; the names here
// are ours (namespace clapabi, C++ spelling). Everything is plain data and
// function pointers with C linkage semantics, so a host built against any
// other CLAP declaration can load the plug-in. The static_asserts at the end
// pin the layouts that hosts depend on.

#include <cstddef>
#include <cstdint>

namespace clapabi
{
//==============================================================================
// Version, ids, sizes

struct Version
{
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};

// The version stamped into the descriptor and the entry. Hosts compare its major number with
// isCompatible, so only the major number decides whether both sides can load each other.
inline constexpr Version kVersion { 1, 2, 7 };

// A plug-in or host speaks CLAP when its major version is 1 or more.
constexpr bool isCompatible (Version v) noexcept { return v.major >= 1; }

using Id = std::uint32_t;
// All bits set is kept as "no id", so a real parameter, port or timer id must never take this
// value. For example, AudioPortInfo::in_place_pair holds it when a port has no partner.
inline constexpr Id kInvalidId = 0xffffffffu;

// Fixed buffers inside the info structs: any text written into them must end with its null
// terminator within these 256 or 1024 bytes, terminator included.
inline constexpr std::size_t kNameSize = 256;
inline constexpr std::size_t kPathSize = 1024;

//==============================================================================
// Extension and factory ids

inline constexpr const char* kPluginFactoryId     = "clap.plugin-factory";
inline constexpr const char* kExtAudioPorts       = "clap.audio-ports";
// The final id and the draft id name the same PluginAudioPortsActivation table. A host may query
// either one, so a plug-in that wants to serve both kinds of host answers both.
inline constexpr const char* kExtAudioPortsActivation       = "clap.audio-ports-activation/2";
inline constexpr const char* kExtAudioPortsActivationCompat = "clap.audio-ports-activation/draft-2";
inline constexpr const char* kExtNotePorts        = "clap.note-ports";
inline constexpr const char* kExtParams           = "clap.params";
inline constexpr const char* kExtState            = "clap.state";
inline constexpr const char* kExtLatency          = "clap.latency";
inline constexpr const char* kExtTail             = "clap.tail";
inline constexpr const char* kExtRender           = "clap.render";
inline constexpr const char* kExtThreadCheck      = "clap.thread-check";
inline constexpr const char* kExtTimerSupport     = "clap.timer-support";
inline constexpr const char* kExtPosixFdSupport   = "clap.posix-fd-support";
inline constexpr const char* kExtLog              = "clap.log";
inline constexpr const char* kExtGui              = "clap.gui";

inline constexpr const char* kPortMono   = "mono";
inline constexpr const char* kPortStereo = "stereo";

//==============================================================================
// Host

struct Host
{
    // The factory refuses to create a plug-in when this version fails isCompatible. host_data
    // belongs to the host and is never interpreted by the plug-in.
    Version clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;

    // Returns null when the host lacks the extension. Callers must check both this pointer and its
    // result before casting, as ClapGui does for the gui extension.
    const void* (*get_extension) (const Host*, const char* extensionId);
    void (*request_restart) (const Host*);
    void (*request_process) (const Host*);
    void (*request_callback) (const Host*);
};

//==============================================================================
// Events

inline constexpr std::uint16_t kCoreEventSpaceId = 0;

enum EventFlags : std::uint32_t
{
    kEventIsLive     = 1u << 0,
    kEventDontRecord = 1u << 1,
};

// These numbers are part of the binary interface. A reader matches them only when space_id equals
// kCoreEventSpaceId, and it must skip events of any other space or of unknown type.
enum EventType : std::uint16_t
{
    kEventNoteOn            = 0,
    kEventNoteOff           = 1,
    kEventNoteChoke         = 2,
    kEventNoteEnd           = 3,
    kEventNoteExpression    = 4,
    kEventParamValue        = 5,
    kEventParamMod          = 6,
    kEventParamGestureBegin = 7,
    kEventParamGestureEnd   = 8,
    kEventTransport         = 9,
    kEventMidi              = 10,
    kEventMidiSysex         = 11,
    kEventMidi2             = 12,
};

// Every event starts with this header, and a reader casts the header pointer to the concrete
// struct that type names. The size field lets it step over any record it does not understand.
struct EventHeader
{
    std::uint32_t size;      // size of the whole event, header included
    // Inside a block, times run from 0 to frames_count - 1, and the input list is ordered by this
    // value.
    std::uint32_t time;      // sample offset inside the block
    std::uint16_t space_id;
    std::uint16_t type;
    std::uint32_t flags;
};

struct EventNote
{
    EventHeader header;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    // Note velocity runs from 0 to 1.
    double velocity;
};

struct EventParamValue
{
    EventHeader header;
    Id param_id;
    // Carries back the cookie the plug-in put into ParamInfo for this id, so the receiver can skip
    // a search by id. It may be null.
    void* cookie;
    std::int32_t note_id;    // -1 for any
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    // Lies between the ParamInfo min_value and max_value of this parameter; it is not normalised.
    double value;            // plain value
};

struct EventParamMod
{
    EventHeader header;
    Id param_id;
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    // An offset in plain units, applied on top of the current value without changing it.
    double amount;
};

struct EventParamGesture
{
    EventHeader header;
    Id param_id;
};

using BeatTime = std::int64_t;
using SecTime  = std::int64_t;
// Beat and second positions are fixed point with 31 fractional bits. For example, 1.5 beats is
// stored as 1.5 × 2^31 = 3221225472.
inline constexpr std::int64_t kBeatTimeFactor = std::int64_t (1) << 31;
inline constexpr std::int64_t kSecTimeFactor  = std::int64_t (1) << 31;

// Each group of EventTransport fields is meaningful only when its flag is set; for example, tempo
// may be read only under kTransportHasTempo.
enum TransportFlags : std::uint32_t
{
    kTransportHasTempo          = 1u << 0,
    kTransportHasBeatsTimeline  = 1u << 1,
    kTransportHasSecondsTimeline = 1u << 2,
    kTransportHasTimeSignature  = 1u << 3,
    kTransportIsPlaying         = 1u << 4,
    kTransportIsRecording       = 1u << 5,
    kTransportIsLoopActive      = 1u << 6,
    kTransportIsWithinPreRoll   = 1u << 7,
};

struct EventTransport
{
    EventHeader header;
    std::uint32_t flags;
    BeatTime song_pos_beats;
    SecTime song_pos_seconds;
    double tempo;            // beats per minute
    double tempo_inc;
    BeatTime loop_start_beats;
    BeatTime loop_end_beats;
    SecTime loop_start_seconds;
    SecTime loop_end_seconds;
    BeatTime bar_start;
    std::int32_t bar_number;
    std::uint16_t tsig_num;
    std::uint16_t tsig_denom;
};

struct EventMidi
{
    EventHeader header;
    std::uint16_t port_index;
    // Holds the three raw MIDI bytes at offsets 18 to 20. Padding then rounds the record up to 24
    // bytes, as the layout check below requires.
    std::uint8_t data[3];
};

struct EventMidiSysex
{
    EventHeader header;
    std::uint16_t port_index;
    // Points at size bytes that the sender owns; they are valid only while the event is being
    // handled.
    const std::uint8_t* buffer;
    std::uint32_t size;
};

struct InputEvents
{
    void* ctx;
    std::uint32_t (*size) (const InputEvents*);
    // Valid indexes run from 0 to size() - 1.
    const EventHeader* (*get) (const InputEvents*, std::uint32_t index);
};

struct OutputEvents
{
    void* ctx;
    // Returns false when the host cannot take the event.
    bool (*try_push) (const OutputEvents*, const EventHeader*);
};

//==============================================================================
// Audio and process

struct AudioBuffer
{
    // For each port, one of these is set according to the sample size in use. It points at
    // channel_count channel pointers, each holding frames_count samples.
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;
    // Bit i set means channel i holds the same value throughout the block; only the first 64
    // channels can be flagged.
    std::uint64_t constant_mask;
};

struct Process
{
    std::int64_t steady_time;        // -1 when not available
    std::uint32_t frames_count;
    const EventTransport* transport; // null when free-running
    const AudioBuffer* audio_inputs;
    AudioBuffer* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const InputEvents* in_events;
    const OutputEvents* out_events;
};

using ProcessStatus = std::int32_t;
// Tells the host what the plug-in needs next. Error means the block failed. Continue asks for
// further process calls. ContinueIfNotQuiet allows sleeping once the input is silent. Tail asks to
// run until the reported tail has elapsed. Sleep allows the host to stop calling until new events
// or audio arrive.
inline constexpr ProcessStatus kProcessError              = 0;
inline constexpr ProcessStatus kProcessContinue           = 1;
inline constexpr ProcessStatus kProcessContinueIfNotQuiet = 2;
inline constexpr ProcessStatus kProcessTail               = 3;
inline constexpr ProcessStatus kProcessSleep              = 4;

//==============================================================================
// Plug-in, factory, entry

struct PluginDescriptor
{
    Version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // The host reads entries until the terminating nullptr, so the list must always end with one.
    const char* const* features;     // null-terminated
};

struct Plugin
{
    const PluginDescriptor* desc;
    // Belongs to the plug-in; this is where it keeps the pointer back to its own instance.
    void* plugin_data;

    // Lifetime order: init once after creation; activate and deactivate on the main thread;
    // start_processing and stop_processing only while active; process only between those two;
    // destroy last.
    bool (*init) (const Plugin*);
    void (*destroy) (const Plugin*);
    bool (*activate) (const Plugin*, double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void (*deactivate) (const Plugin*);
    bool (*start_processing) (const Plugin*);
    void (*stop_processing) (const Plugin*);
    void (*reset) (const Plugin*);
    ProcessStatus (*process) (const Plugin*, const Process*);
    const void* (*get_extension) (const Plugin*, const char* id);
    void (*on_main_thread) (const Plugin*);
};

struct PluginFactory
{
    std::uint32_t (*get_plugin_count) (const PluginFactory*);
    const PluginDescriptor* (*get_plugin_descriptor) (const PluginFactory*, std::uint32_t index);
    // Returns null when the host pointer, the id or the host version is unacceptable.
    const Plugin* (*create_plugin) (const PluginFactory*, const Host*, const char* pluginId);
};

struct PluginEntry
{
    Version clap_version;
    // May be called more than once, but balanced with deinit, so any process-wide setup must be
    // reference counted.
    bool (*init) (const char* pluginPath);
    void (*deinit)();
    const void* (*get_factory) (const char* factoryId);
};

// The name the host resolves in the shared library, so the exported object must carry exactly this
// unmangled name.
inline constexpr const char* kEntrySymbol = "clap_entry";

//==============================================================================
// Streams

struct InputStream
{
    // Opaque to the plug-in; it is passed back unchanged to read and write.
    void* ctx;
    // Bytes read, 0 at the end of the stream, negative on error.
    std::int64_t (*read) (const InputStream*, void* buffer, std::uint64_t size);
};

struct OutputStream
{
    void* ctx;
    // Bytes written (possibly fewer than asked), negative on error.
    std::int64_t (*write) (const OutputStream*, const void* buffer, std::uint64_t size);
};

//==============================================================================
// Extension: audio ports

enum AudioPortFlags : std::uint32_t
{
    // Bits of AudioPortInfo::flags. At most one input and one output port should carry
    // kAudioPortIsMain.
    kAudioPortIsMain                  = 1u << 0,
    kAudioPortSupports64Bits          = 1u << 1,
    kAudioPortPrefers64Bits           = 1u << 2,
    kAudioPortRequiresCommonSampleSize = 1u << 3,
};

struct AudioPortInfo
{
    Id id;
    char name[kNameSize];
    std::uint32_t flags;
    std::uint32_t channel_count;
    const char* port_type;
    // The id of the port on the other side that may share this port's buffer in place, or
    // kInvalidId when there is none.
    Id in_place_pair;
};

struct PluginAudioPorts
{
    std::uint32_t (*count) (const Plugin*, bool isInput);
    bool (*get) (const Plugin*, std::uint32_t index, bool isInput, AudioPortInfo* info);
};

enum AudioPortsRescanFlags : std::uint32_t
{
    kAudioPortsRescanNames        = 1u << 0,
    kAudioPortsRescanFlags        = 1u << 1,
    kAudioPortsRescanChannelCount = 1u << 2,
    kAudioPortsRescanPortType     = 1u << 3,
    kAudioPortsRescanInPlacePair  = 1u << 4,
    // Changing the list of ports is the widest rescan; the host honours it only while the plug-in
    // is deactivated.
    kAudioPortsRescanList         = 1u << 5,
};

struct HostAudioPorts
{
    bool (*is_rescan_flag_supported) (const Host*, std::uint32_t flag);
    void (*rescan) (const Host*, std::uint32_t flags);
};

//==============================================================================
// Extension: audio ports activation

struct PluginAudioPortsActivation
{
    bool (*can_activate_while_processing) (const Plugin*);
    // sampleSize: 32, 64 or 0 when unknown.
    bool (*set_active) (const Plugin*, bool isInput, std::uint32_t portIndex, bool isActive, std::uint32_t sampleSize);
};

//==============================================================================
// Extension: note ports

enum NoteDialect : std::uint32_t
{
    kNoteDialectClap    = 1u << 0,
    kNoteDialectMidi    = 1u << 1,
    kNoteDialectMidiMpe = 1u << 2,
    kNoteDialectMidi2   = 1u << 3,
};

struct NotePortInfo
{
    Id id;
    // supported_dialects is a mask of NoteDialect bits, and preferred_dialect is exactly one bit
    // taken from that mask.
    std::uint32_t supported_dialects;
    std::uint32_t preferred_dialect;
    char name[kNameSize];
};

struct PluginNotePorts
{
    std::uint32_t (*count) (const Plugin*, bool isInput);
    bool (*get) (const Plugin*, std::uint32_t index, bool isInput, NotePortInfo* info);
};

//==============================================================================
// Extension: params

enum ParamInfoFlags : std::uint32_t
{
    // Bits of ParamInfo::flags. For example, an automatable, stepped parameter sets 1 | 32 = 33.
    kParamIsStepped                 = 1u << 0,
    kParamIsPeriodic                = 1u << 1,
    kParamIsHidden                  = 1u << 2,
    kParamIsReadonly                = 1u << 3,
    kParamIsBypass                  = 1u << 4,
    kParamIsAutomatable             = 1u << 5,
    kParamIsAutomatablePerNoteId    = 1u << 6,
    kParamIsAutomatablePerKey       = 1u << 7,
    kParamIsAutomatablePerChannel   = 1u << 8,
    kParamIsAutomatablePerPort      = 1u << 9,
    kParamIsModulatable             = 1u << 10,
    kParamIsModulatablePerNoteId    = 1u << 11,
    kParamIsModulatablePerKey       = 1u << 12,
    kParamIsModulatablePerChannel   = 1u << 13,
    kParamIsModulatablePerPort      = 1u << 14,
    kParamRequiresProcess           = 1u << 15,
    kParamIsEnum                    = 1u << 16,
};

struct ParamInfo
{
    Id id;
    std::uint32_t flags;
    // Sent back unchanged in EventParamValue and EventParamMod for this parameter.
    void* cookie;
    char name[kNameSize];
    // A '/'-separated group path used by hosts to sort parameters into folders; an empty string
    // means the top level.
    char module[kPathSize];
    double min_value;
    double max_value;
    double default_value;
};

struct PluginParams
{
    std::uint32_t (*count) (const Plugin*);
    bool (*get_info) (const Plugin*, std::uint32_t index, ParamInfo* info);
    bool (*get_value) (const Plugin*, Id paramId, double* value);
    // Writes at most capacity bytes, terminator included, and returns false when it cannot produce
    // text.
    bool (*value_to_text) (const Plugin*, Id paramId, double value, char* text, std::uint32_t capacity);
    bool (*text_to_value) (const Plugin*, Id paramId, const char* text, double* value);
    // Lets the host exchange parameter events while the plug-in is not processing.
    void (*flush) (const Plugin*, const InputEvents* in, const OutputEvents* out);
};

enum ParamRescanFlags : std::uint32_t
{
    // Tells the host what to re-read about parameters after the plug-in changes them; rescanning
    // info or everything needs more restrictions on the host side than rescanning values.
    kParamRescanValues = 1u << 0,
    kParamRescanText   = 1u << 1,
    kParamRescanInfo   = 1u << 2,
    kParamRescanAll    = 1u << 3,
};

enum ParamClearFlags : std::uint32_t
{
    kParamClearAll         = 1u << 0,
    kParamClearAutomations = 1u << 1,
    kParamClearModulations = 1u << 2,
};

struct HostParams
{
    void (*rescan) (const Host*, std::uint32_t flags);
    void (*clear) (const Host*, Id paramId, std::uint32_t flags);
    void (*request_flush) (const Host*);
};

//==============================================================================
// Extension: state

struct PluginState
{
    // Each call must loop on the stream until every byte is transferred, because read and write
    // may move fewer bytes than asked.
    bool (*save) (const Plugin*, const OutputStream*);
    bool (*load) (const Plugin*, const InputStream*);
};

struct HostState
{
    void (*mark_dirty) (const Host*);
};

//==============================================================================
// Extensions: latency, tail, render

struct PluginLatency
{
    // Latency in samples. The host reads it while the plug-in is activating and is told of later
    // changes through HostLatency::changed.
    std::uint32_t (*get) (const Plugin*);
};

struct HostLatency
{
    void (*changed) (const Host*);
};

// A tail of INT32_MAX samples or more means an endless tail.
inline constexpr std::uint32_t kInfiniteTail = 0x7fffffffu;

struct PluginTail
{
    // Tail length in samples after the input falls silent.
    std::uint32_t (*get) (const Plugin*);
};

struct HostTail
{
    void (*changed) (const Host*);   // audio thread
};

using RenderMode = std::int32_t;
// Offline rendering lets the plug-in trade speed for quality, since the host does not run in real
// time.
inline constexpr RenderMode kRenderRealtime = 0;
inline constexpr RenderMode kRenderOffline  = 1;

struct PluginRender
{
    bool (*has_hard_realtime_requirement) (const Plugin*);
    bool (*set) (const Plugin*, RenderMode mode);
};

//==============================================================================
// Extensions: thread check, timers, file descriptors, log

struct HostThreadCheck
{
    // Lets the plug-in check which thread it is called on before touching thread-bound state.
    bool (*is_main_thread) (const Host*);
    bool (*is_audio_thread) (const Host*);
};

struct PluginTimerSupport
{
    void (*on_timer) (const Plugin*, Id timerId);
};

struct HostTimerSupport
{
    // On success, writes the new id into *timerId; the host then calls on_timer with it roughly
    // every periodMs milliseconds.
    bool (*register_timer) (const Host*, std::uint32_t periodMs, Id* timerId);
    bool (*unregister_timer) (const Host*, Id timerId);
};

enum PosixFdFlags : std::uint32_t
{
    // Bits describing which readiness conditions a file descriptor is watched for and which
    // occurred.
    kFdRead  = 1u << 0,
    kFdWrite = 1u << 1,
    kFdError = 1u << 2,
};

struct PluginPosixFdSupport
{
    void (*on_fd) (const Plugin*, int fd, std::uint32_t flags);
};

struct HostPosixFdSupport
{
    bool (*register_fd) (const Host*, int fd, std::uint32_t flags);
    bool (*modify_fd) (const Host*, int fd, std::uint32_t flags);
    bool (*unregister_fd) (const Host*, int fd);
};

using LogSeverity = std::int32_t;
// Severities in rising order, from debug to fatal.
inline constexpr LogSeverity kLogDebug   = 0;
inline constexpr LogSeverity kLogInfo    = 1;
inline constexpr LogSeverity kLogWarning = 2;
inline constexpr LogSeverity kLogError   = 3;
inline constexpr LogSeverity kLogFatal   = 4;

struct HostLog
{
    void (*log) (const Host*, LogSeverity severity, const char* message);
};

//==============================================================================
// Extension: gui

inline constexpr const char* kWindowApiWin32   = "win32";
inline constexpr const char* kWindowApiCocoa   = "cocoa";
inline constexpr const char* kWindowApiX11     = "x11";
inline constexpr const char* kWindowApiWayland = "wayland";

// A native window of the host: the member that the api names is valid.
struct Window
{
    // The api string decides which union member the host filled; reading any other member is
    // meaningless. x11 is an unsigned long so that it matches the width of an X Window id.
    const char* api;
    union
    {
        void* cocoa;                 // NSView*
        unsigned long x11;           // X11 Window id
        void* win32;                 // HWND
        void* ptr;                   // any other api
    };
};

struct GuiResizeHints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    // When set, only sizes of aspect_ratio_width : aspect_ratio_height are taken.
    bool preserve_aspect_ratio;
    // The two terms of the ratio as whole numbers; 16 and 9 mean width : height = 16 : 9.
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

// Sizes are in physical pixels for the X11 and win32 apis. Main thread.
struct PluginGui
{
    // Expected call order: is_api_supported, create, set_parent, show; destroy releases what
    // create built.
    bool (*is_api_supported) (const Plugin*, const char* api, bool isFloating);
    bool (*get_preferred_api) (const Plugin*, const char** api, bool* isFloating);
    bool (*create) (const Plugin*, const char* api, bool isFloating);
    void (*destroy) (const Plugin*);
    bool (*set_scale) (const Plugin*, double scale);
    bool (*get_size) (const Plugin*, std::uint32_t* width, std::uint32_t* height);
    bool (*can_resize) (const Plugin*);
    bool (*get_resize_hints) (const Plugin*, GuiResizeHints* hints);
    bool (*adjust_size) (const Plugin*, std::uint32_t* width, std::uint32_t* height);
    bool (*set_size) (const Plugin*, std::uint32_t width, std::uint32_t height);
    bool (*set_parent) (const Plugin*, const Window* window);
    bool (*set_transient) (const Plugin*, const Window* window);
    void (*suggest_title) (const Plugin*, const char* title);
    bool (*show) (const Plugin*);
    bool (*hide) (const Plugin*);
};

struct HostGui
{
    // Lets the plug-in report changed resize hints and ask the host to resize, show or hide the
    // window.
    void (*resize_hints_changed) (const Host*);
    // The plug-in asks for a new size; false when the host cannot take it.
    bool (*request_resize) (const Host*, std::uint32_t width, std::uint32_t height);
    bool (*request_show) (const Host*);
    bool (*request_hide) (const Host*);
    // A floating window was closed, or the connection to an embedded one lost.
    void (*closed) (const Host*, bool wasDestroyed);
};

//==============================================================================
// Layout checks (x86-64 and AArch64 LP64 ABIs)

static_assert (sizeof (Version) == 12);
// The header has four 4-byte fields, with the two 16-bit fields sharing the third: size at 0, time
// at 4, space_id at 8, type at 10, flags at 12.
static_assert (sizeof (EventHeader) == 16);
static_assert (offsetof (EventHeader, space_id) == 8 && offsetof (EventHeader, type) == 10);
// param_id takes bytes 16 to 20; 4 bytes of padding align the cookie pointer to 24. note_id sits
// at 32, port_index at 36, channel at 38 and key at 40. Six padding bytes then bring the double
// value to 48, for 56 bytes in all.
static_assert (offsetof (EventParamValue, param_id) == 16 && offsetof (EventParamValue, cookie) == 24
               && offsetof (EventParamValue, note_id) == 32 && offsetof (EventParamValue, key) == 40
               && offsetof (EventParamValue, value) == 48 && sizeof (EventParamValue) == 56);
// A 16-byte header plus a 4-byte id; the 4-byte alignment of both needs no tail padding, so the
// size is 20.
static_assert (sizeof (EventParamGesture) == 20);
static_assert (offsetof (EventNote, velocity) == 32 && sizeof (EventNote) == 40);
static_assert (offsetof (EventMidi, data) == 18 && sizeof (EventMidi) == 24);
static_assert (offsetof (EventTransport, song_pos_beats) == 24 && offsetof (EventTransport, tempo) == 40
               && offsetof (EventTransport, bar_number) == 96 && sizeof (EventTransport) == 104);
static_assert (sizeof (AudioBuffer) == 32);
// steady_time and frames_count take 0 to 12, padded to 16 for the transport pointer. Three
// pointers end at 40, where the two counts occupy 40 to 48. The event pointers fill 48 to 64.
static_assert (offsetof (Process, transport) == 16 && offsetof (Process, audio_inputs_count) == 40
               && offsetof (Process, in_events) == 48 && sizeof (Process) == 64);
static_assert (offsetof (PluginDescriptor, id) == 16 && sizeof (PluginDescriptor) == 88);
// Two data pointers followed by ten function pointers.
static_assert (sizeof (Plugin) == 12 * sizeof (void*));
// The 12-byte Version is padded to 16. Five pointers follow (host_data, name, vendor, url,
// version), ending at 56. The four function pointers then end at 88.
static_assert (offsetof (Host, get_extension) == 56 && sizeof (Host) == 88);
static_assert (offsetof (PluginEntry, init) == 16 && sizeof (PluginEntry) == 40);
// id 4 + name 256 put flags at 260 and channel_count at 264. port_type is aligned from 268 up to
// 272, in_place_pair sits at 280, and the struct is padded to 288.
static_assert (offsetof (AudioPortInfo, flags) == 260 && offsetof (AudioPortInfo, port_type) == 272
               && sizeof (AudioPortInfo) == 288);
static_assert (offsetof (NotePortInfo, name) == 12 && sizeof (NotePortInfo) == 268);
// id and flags take 0 to 8, cookie 8 to 16, name 16 to 272 and module 272 to 1296. Three doubles
// then end at 1320.
static_assert (offsetof (ParamInfo, name) == 16 && offsetof (ParamInfo, module) == 272
               && offsetof (ParamInfo, min_value) == 1296 && sizeof (ParamInfo) == 1320);
// The api pointer takes 8 bytes and the 8-byte union follows, for 16 in all.
static_assert (offsetof (Window, x11) == 8 && sizeof (Window) == 16);
static_assert (offsetof (GuiResizeHints, preserve_aspect_ratio) == 2 && offsetof (GuiResizeHints, aspect_ratio_width) == 4
               && offsetof (GuiResizeHints, aspect_ratio_height) == 8 && sizeof (GuiResizeHints) == 12);
static_assert (offsetof (PluginGui, set_scale) == 4 * sizeof (void*) && offsetof (PluginGui, set_parent) == 10 * sizeof (void*)
               && offsetof (PluginGui, show) == 13 * sizeof (void*) && sizeof (PluginGui) == 15 * sizeof (void*));
static_assert (offsetof (HostGui, request_resize) == sizeof (void*) && sizeof (HostGui) == 5 * sizeof (void*));
} // namespace clapabi
