#pragma once

#include <juce_events/juce_events.h>
#include <juce_cryptography/juce_cryptography.h>

#include <atomic>
#include <functional>
#include <mutex>

// The daily check of the maker's signed update feed, one per process.
namespace zelk::online
{
    struct UpdateInfo
    {
        juce::String latest;       // newest version named by the feed
        juce::String released;     // its release date as the feed writes it
        juce::String download;     // download address for Windows
        juce::StringArray notes;   // release notes, one entry per line
        bool critical = false;
    };

    // The numbers are the ones the about card shows its states by.
    enum class UpdateState : int
    {
        kNotChecked = 0,
        kUpToDate = 1,
        kUpdateFound = 2,
        kCheckFailed = 3
    };
    using enum UpdateState;

    constexpr juce::int64 kCheckIntervalMs = 86400000; // one day
    constexpr int kFeedConnectTimeoutMs = 5000;

    // Bounds on one request; the whole request, not only the connection,
    // ends within totalTimeoutMs.
    struct RequestLimits
    {
        int connectTimeoutMs = kFeedConnectTimeoutMs;
        int totalTimeoutMs = 10000;
        int maxBytes = 65536;
        int maxRedirects = 5;
    };

    // GET (or POST with a body) returning the answer's bytes as received;
    // empty on any failure: no connection, a status other than 200, a body
    // over the limit, time-out, or the calling job being asked to exit.
    juce::MemoryBlock httpRequest (const juce::URL& url, const juce::String& body, const RequestLimits& limits);
    juce::MemoryBlock httpRequest (const juce::URL& url, const juce::String& body, int connectTimeoutMs);

    juce::String userAgent();

    // -1, 0 or 1; pieces split at "." compare as integers ("1.0.10" > "1.0.9").
    int compareVersions (const juce::String& a, const juce::String& b);

    // Only an https address with something after the scheme is offered.
    bool isSafeDownloadUrl (const UpdateInfo& info);

    // The feed is fetched over https only; plain http only from this machine.
    bool isAllowedFeedUrl (const juce::URL& url);

    // The update alert's message.
    juce::String updateLine (const UpdateInfo& info);

    juce::String defaultFeedUrl();

    class UpdateChecker : public juce::ChangeBroadcaster
    {
    public:
        using Transport = std::function<juce::MemoryBlock (const juce::URL&, const juce::String&, int)>;

        static UpdateChecker& instance();

        UpdateChecker();
        ~UpdateChecker() override;

        // Set before any check starts.
        Transport httpRequest;
        juce::RSAKey publicKey;
        juce::String currentVersion { "1.0.2" };

        // Asks the feed when forced or when a day has passed since the last
        // request; returns whether an update is available. Job thread.
        bool check (bool force);

        // Message thread: the first call while "checkForUpdates" is on starts
        // the daily check; checkNow always asks. A check already running
        // makes them do nothing (false).
        bool checkIfDue();
        bool checkNow();

        // A critical update this user has not been told about yet.
        bool criticalToAnnounce() const;
        // Remembers (in the settings, for every instance and process) that
        // the critical update of this version was announced.
        void markCriticalAnnounced (const UpdateInfo& info);

        UpdateInfo result() const;
        bool updateAvailable() const;
        // Both under one lock: whether an update is available, and its record.
        bool readResult (UpdateInfo& info) const;
        UpdateState state() const { return currentState.load(); }

        static bool checkForUpdates();
        static void setCheckForUpdates (bool shouldCheck);
        static juce::URL feedUrl();

    private:
        bool startCheck (bool force);
        bool fail (const juce::String& why);

        mutable std::mutex resultLock;
        UpdateInfo lastResult;
        bool available = false;
        std::atomic<UpdateState> currentState { kNotChecked };
        std::atomic<bool> started { false };
        std::atomic<int> jobsInFlight { 0 };

        JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateChecker)
        JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
    };
}
