/*
 * Fetches the update feed over HTTP with bounded time and size, checks it, and keeps the result in
 * one process-wide UpdateChecker. httpRequest pairs a WebInputStream with a RequestGuard watchdog
 * thread, which cancels the stream when the total time runs out or when the thread making the
 * request is asked to exit. check reads the last-check time from the settings and records the new
 * time before asking. It then passes the answer through readSignedFeed, checks the product and
 * version, and stores the result under resultLock before setting currentState. startCheck runs
 * check in a job slot and counts jobsInFlight so the destructor can wait for it; afterwards it
 * posts a change message to the message thread through a weak reference.
 */
#include "services/UpdateChecker.h"

#include "services/FeedKey.h"
#include "services/Log.h"
#include "services/OnlineJobs.h"
#include "services/Settings.h"
#include "services/UpdateFeed.h"

namespace zelk::online
{
    namespace
    {
        // Used for the watchdog thread's name, the user agent, the feed's product check and the
        // update alert text.
        const char* const kProduct = "QUARNE";

        // Ends a request when its time is up or when the job running it is
        // asked to exit (the last instance is closing): WebInputStream::cancel
        // unblocks a read that is waiting for data.
        class RequestGuard : private juce::Thread,
                             private juce::Thread::Listener
        {
        public:
            // owner is the thread building the guard, or null when that is not a juce::Thread. As
            // a listener, the guard cancels the stream when owner is told to exit. A signal sent
            // before registration never reaches the listener, so an exit already pending cancels
            // at once. The timer thread starts last.
            RequestGuard (juce::WebInputStream& s, int limitMs)
                : juce::Thread (juce::String (kProduct) + " online watchdog"),
                  stream (s), timeLimitMs (limitMs), owner (juce::Thread::getCurrentThread())
            {
                if (owner != nullptr)
                {
                    owner->addListener (this);
                    if (owner->threadShouldExit())
                        cancel();
                }

                startThread();
            }

            // Stops the timer thread and waits for it without a limit, so run cannot cancel a
            // stream that is about to be destroyed; the listener is removed afterwards.
            ~RequestGuard() override
            {
                signalThreadShouldExit();
                notify();
                waitForThreadToExit (-1);

                if (owner != nullptr)
                    owner->removeListener (this);
            }

            // True once either the time limit or an exit signal has cancelled the stream.
            bool cancelled() const { return wasCancelled.load(); }

        private:
            // The deadline is taken once; wait returns early when the destructor calls notify, and
            // the loop then ends on threadShouldExit.
            void run() override
            {
                const auto end = juce::Time::getMillisecondCounterHiRes() + timeLimitMs;

                while (! threadShouldExit())
                {
                    const auto left = end - juce::Time::getMillisecondCounterHiRes();
                    if (left <= 0)
                    {
                        cancel();
                        return;
                    }
                    // Rounded up so a fraction such as 0.4 ms waits 1 ms instead of 0, which would
                    // spin until the deadline passes.
                    wait ((int) std::ceil (left));
                }
            }

            // Runs on the thread that sends the exit signal, which may race with the timer; cancel
            // handles both.
            void exitSignalSent() override { cancel(); }

            // The exchange makes stream.cancel run at most once, even when the timer and an exit
            // signal arrive together.
            void cancel()
            {
                const juce::ScopedLock sl (lock);
                if (! wasCancelled.exchange (true))
                    stream.cancel();
            }

            // Must outlive the guard; in httpRequest the guard is declared after the stream and so
            // is destroyed first.
            juce::WebInputStream& stream;
            const int timeLimitMs;
            juce::Thread* const owner;
            juce::CriticalSection lock;
            std::atomic<bool> wasCancelled { false };
        };

        // IPv6 is matched with its brackets because hostOf keeps them.
        bool isLoopbackHost (const juce::String& host)
        {
            return host == "127.0.0.1" || host.equalsIgnoreCase ("localhost") || host == "[::1]";
        }

        juce::String hostOf (const juce::URL& url)
        {
            // getDomain keeps a port ("127.0.0.1:8080").
            const auto domain = url.getDomain();
            if (domain.startsWithChar ('['))
                return domain.upToFirstOccurrenceOf ("]", true, false);
            return domain.upToFirstOccurrenceOf (":", false, false);
        }

        // A version that names nothing, or does not start with a number, is no answer.
        bool isUsableVersion (const juce::var& v)
        {
            if (! v.isString())
                return false;

            const auto s = v.toString();
            // Up to 64 characters, and the first must be a digit: "1.2" passes, "v1.2" fails.
            if (s.isEmpty() || s.length() > 64 || ! juce::CharacterFunctions::isDigit (s[0]))
                return false;

            // Spaces, control characters and DEL reject the version, so "1.0 beta" is not usable.
            for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
                if (*p < 0x21 || *p == 0x7f)
                    return false;

            return true;
        }

        // Only a boolean or a number counts; a nonzero number is true, and the string "true" gives
        // false.
        bool readCritical (const juce::var& v)
        {
            if (v.isBool() || v.isInt() || v.isInt64() || v.isDouble())
                return (bool) v;
            return false;
        }
    }

    //==========================================================================
    juce::String userAgent()
    {
        return juce::String (kProduct) + "/" + "1.0.2" + " (" + juce::SystemStats::getOperatingSystemName() + ")";
    }

    juce::String defaultFeedUrl()
    {
        return "https://www.zelkdsp.com/updates/quarne.json";
    }

    bool isAllowedFeedUrl (const juce::URL& url)
    {
        const auto scheme = url.getScheme().toLowerCase();
        const auto host = hostOf (url);

        if (host.isEmpty())
            return false;

        return scheme == "https" || (scheme == "http" && isLoopbackHost (host));
    }

    // A non-empty body turns the request into a POST; an empty one makes it a GET.
    juce::MemoryBlock httpRequest (const juce::URL& url, const juce::String& body, const RequestLimits& limits)
    {
        const bool post = body.isNotEmpty();
        juce::WebInputStream stream (post ? url.withPOSTData (body) : url, post);
        stream.withExtraHeaders ("User-Agent: " + userAgent())
              .withConnectionTimeout (limits.connectTimeoutMs)
              .withNumRedirectsToFollow (limits.maxRedirects);

        // Built after the stream is set up and before connect, so connecting is also bound by
        // totalTimeoutMs.
        const RequestGuard guard (stream, limits.totalTimeoutMs);

        // Checked before connecting (an exit may already be pending) and after it, since a
        // cancelled connect may still report success.
        if (guard.cancelled() || ! stream.connect (nullptr) || guard.cancelled())
            return {};

        // A status of 0 is let through as well as 200.
        const auto status = stream.getStatusCode();
        if (status != 0 && status != 200)
            return {};

        // A length the server declares up front can end the request early; an unknown length
        // passes here and is caught by the loop below.
        if (stream.getTotalLength() > limits.maxBytes)
            return {};

        juce::MemoryOutputStream received;
        char buffer[4096];

        while (! stream.isExhausted())
        {
            const auto n = stream.read (buffer, (int) sizeof (buffer));
            if (n <= 0 || guard.cancelled())
                break;

            received.write (buffer, (size_t) n);
            // Checked after each chunk, so at most one 4096-byte read past the limit is held
            // before giving up.
            if (received.getDataSize() > (size_t) limits.maxBytes)
                return {};
        }

        // A cancel in the middle of reading gives an empty block, never a partial body.
        if (guard.cancelled() || stream.isError())
            return {};

        return received.getMemoryBlock();
    }

    // All limits stay at their defaults except the connection time-out.
    juce::MemoryBlock httpRequest (const juce::URL& url, const juce::String& body, int connectTimeoutMs)
    {
        RequestLimits limits;
        limits.connectTimeoutMs = connectTimeoutMs;
        return httpRequest (url, body, limits);
    }

    // A missing piece reads as 0, so "1.0" equals "1.0.0"; getIntValue takes leading digits, so
    // "2rc" counts as 2.
    int compareVersions (const juce::String& a, const juce::String& b)
    {
        juce::StringArray pa, pb;
        pa.addTokens (a.trim(), ".", {});
        pb.addTokens (b.trim(), ".", {});

        for (int i = 0; i < juce::jmax (pa.size(), pb.size()); ++i)
        {
            const auto va = pa[i].getIntValue(), vb = pb[i].getIntValue();
            if (va != vb)
                return va < vb ? -1 : 1;
        }

        return 0;
    }

    bool isSafeDownloadUrl (const UpdateInfo& info)
    {
        return info.download.startsWithIgnoreCase ("https://") && info.download.length() > 8;
    }

    // Gives one line naming the version (and its date when known), then each note on its own line
    // after a fixed prefix.
    juce::String updateLine (const UpdateInfo& info)
    {
        juce::String text (kProduct);
        text << " " << info.latest;
        if (info.released.isNotEmpty())
            text << " (" << info.released << ")";
        text << " is available.";

        for (const auto& note : info.notes)
            text << "\n" << juce::String::fromUTF8 ("\xc2\xb7 ") << note;

        return text;
    }

    //==========================================================================
    UpdateChecker& UpdateChecker::instance()
    {
        // Made on the first call and kept until the process ends.
        static UpdateChecker checker;
        return checker;
    }

    // The default transport calls the free httpRequest with default limits; a replacement must be
    // set before any check starts.
    UpdateChecker::UpdateChecker()
        : httpRequest ([] (const juce::URL& url, const juce::String& body, int timeoutMs) {
              return online::httpRequest (url, body, timeoutMs);
          }),
          publicKey (kFeedPublicKey)
    {
    }

    // The busy wait ends because each request is bounded by its total time-out.
    UpdateChecker::~UpdateChecker()
    {
        // A job of ours may still be asking the feed; it is bounded in time.
        while (jobsInFlight.load() > 0)
            juce::Thread::sleep (5);

        // Cleared after the jobs have ended, so a change message still queued by the last job
        // finds no checker.
        masterReference.clear();
    }

    // Absent from the settings means on.
    bool UpdateChecker::checkForUpdates()
    {
        return settings::get()->getBoolValue ("checkForUpdates", true);
    }

    void UpdateChecker::setCheckForUpdates (bool shouldCheck)
    {
        settings::modify ([shouldCheck] (juce::PropertiesFile& f) { f.setValue ("checkForUpdates", shouldCheck); });
    }

    juce::URL UpdateChecker::feedUrl()
    {
        return juce::URL (settings::get()->getValue ("updateUrl", defaultFeedUrl()).trim());
    }

    // Leaves available and lastResult untouched and returns them, so a failed check does not hide
    // an update found earlier.
    bool UpdateChecker::fail (const juce::String& why)
    {
        currentState = kCheckFailed;
        support::writeLogLine ("Update check failed: " + why);
        return updateAvailable();
    }

    bool UpdateChecker::check (bool force)
    {
        const auto now = juce::Time::currentTimeMillis();

        if (! force)
        {
            // The default "0" makes the first check in a fresh settings file always due.
            const auto last = settings::get()->getValue ("lastUpdateCheck", "0").getLargeIntValue();

            // A time in the future (the clock was set back) counts as due, or
            // no check would run until that day.
            if (last <= now && now - last < kCheckIntervalMs)
                return updateAvailable();
        }

        // Before the request, so that a failed one also waits a day.
        settings::modify ([now] (juce::PropertiesFile& f) { f.setValue ("lastUpdateCheck", juce::String (now)); });

        const auto url = feedUrl();
        if (! isAllowedFeedUrl (url))
            return fail ("the feed address is not https");

        // With no transport the empty block fails in readSignedFeed as "no answer".
        const auto answer = httpRequest ? httpRequest (url, {}, kFeedConnectTimeoutMs) : juce::MemoryBlock();
        const auto feed = readSignedFeed (answer, publicKey);

        if (feed.error.isNotEmpty())
            return fail (feed.error);

        const auto& doc = feed.object;
        // A feed with a valid signature but another product is refused.
        if (doc.getProperty ("product", {}).toString() != kProduct)
            return fail ("the feed names another product");

        if (! isUsableVersion (doc.getProperty ("latest", {})))
            return fail ("the feed names no usable version");

        UpdateInfo info;
        info.latest = doc.getProperty ("latest", {}).toString();
        if (const auto released = doc.getProperty ("released", {}); released.isString())
            info.released = released.toString();
        info.critical = readCritical (doc.getProperty ("critical", {}));

        // Only a string under download.win is taken; any other shape leaves the address empty.
        if (const auto download = doc.getProperty ("download", {}); download.getDynamicObject() != nullptr)
            if (const auto win = download.getProperty ("win", {}); win.isString())
                info.download = win.toString();

        if (const auto* notes = doc.getProperty ("notes", {}).getArray())
            for (const auto& note : *notes)
                info.notes.add (note.toString());

        const bool newer = compareVersions (info.latest, currentVersion) > 0;

        {
            // available and lastResult change together, so readResult never sees one without the
            // other; an answer that is not newer clears the record.
            const std::lock_guard<std::mutex> guard (resultLock);
            available = newer;
            lastResult = newer ? info : UpdateInfo();
        }

        // Set after the result is stored, so a reader that sees kUpdateFound also finds its
        // record.
        currentState = newer ? kUpdateFound : kUpToDate;
        support::writeLogLine (newer ? "Update check: " + info.latest + (info.critical ? " (critical)" : "") + " is available"
                                     : "Update check: up to date (feed names " + info.latest + ")");
        return newer;
    }

    bool UpdateChecker::startCheck (bool force)
    {
        // Counted before the job can start, so the destructor cannot miss it; a refused job gives
        // the count back below.
        ++jobsInFlight;

        const bool startedJob = startJob (kUpdateCheckSlot, [this, force] {
            check (force);

            // The message is delivered later on the message thread, when the checker may already
            // be gone; the weak reference then gives null.
            juce::WeakReference<UpdateChecker> self (this);
            juce::MessageManager::callAsync ([self] {
                if (auto* checker = self.get())
                    checker->sendChangeMessage();
            });

            // Decremented last, after the message has been posted.
            --jobsInFlight;
        });

        if (! startedJob)
            --jobsInFlight;

        return startedJob;
    }

    bool UpdateChecker::checkIfDue()
    {
        // Only the first call in the process can start the daily check, even if that check fails.
        // While checking is switched off, started is left unset, so switching it on later still
        // allows the check.
        if (! checkForUpdates() || started.exchange (true))
            return false;

        return startCheck (false);
    }

    bool UpdateChecker::checkNow()
    {
        return startCheck (true);
    }

    // Each version has its own settings key, so a later critical version is announced again.
    bool UpdateChecker::criticalToAnnounce() const
    {
        UpdateInfo info;
        return readResult (info) && info.critical
            && ! settings::get()->getBoolValue ("criticalShown_" + info.latest, false);
    }

    void UpdateChecker::markCriticalAnnounced (const UpdateInfo& info)
    {
        // An empty version is skipped so no bare "criticalShown_" key is written.
        if (info.latest.isNotEmpty())
            settings::modify ([key = "criticalShown_" + info.latest] (juce::PropertiesFile& f) { f.setValue (key, true); });
    }

    UpdateInfo UpdateChecker::result() const
    {
        const std::lock_guard<std::mutex> guard (resultLock);
        return lastResult;
    }

    bool UpdateChecker::readResult (UpdateInfo& info) const
    {
        const std::lock_guard<std::mutex> guard (resultLock);
        info = lastResult;
        return available;
    }

    bool UpdateChecker::updateAvailable() const
    {
        const std::lock_guard<std::mutex> guard (resultLock);
        return available;
    }
}
