/*
 * Implements the update-test helpers: throw-away RSA keys made with the openssl tool, feeds signed
 * by the separate signing tool, and a local Python feed server. All temporary files live in one
 * scratch folder. That folder is created on first use under the temp directory and removed
 * recursively when its static holder is destroyed at process exit. Key files, feed inputs and each
 * server's root folder go inside it. run() is the shared way to start a child process and report a
 * failure to the current test.
 */
#include "FeedFixture.h"
#include "Patience.h"

#include <gtest/gtest.h>

namespace feedtest
{
    namespace
    {
        // Holds the throw-away keys; deleted when the process ends.
        struct Scratch
        {
            // A fresh Uuid in the name keeps test processes that run at the same time out of each
            // other's folder.
            Scratch()
                : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("quarne-feed-test-" + juce::Uuid().toString()))
            {
                folder.createDirectory();
            }

            ~Scratch() { folder.deleteRecursively(); }

            const juce::File folder;
        };

        juce::File scratch()
        {
            // This function-local static is built on the first call and destroyed at exit, which
            // deletes every key and feed left inside the folder.
            static const Scratch s;
            return s.folder;
        }
    }

    juce::String run (const juce::StringArray& command, int* exitCode)
    {
        juce::ChildProcess child;
        // Only standard output is captured, so the failure text below shows stdout alone.
        if (! child.start (command, juce::ChildProcess::wantStdOut))
        {
            ADD_FAILURE() << "cannot run " << command.joinIntoString (" ");
            return {};
        }

        auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (quarne::test::kStallMs);

        // With an exitCode pointer the caller judges the code and no failure is added. Without
        // one, any non-zero exit fails the test along with the output.
        if (exitCode != nullptr)
            *exitCode = (int) child.getExitCode();
        else if (child.getExitCode() != 0)
            ADD_FAILURE() << command.joinIntoString (" ") << " failed: " << output;

        return output;
    }

    KeyPair makeKey (const juce::String& name)
    {
        KeyPair key;
        key.privatePem = scratch().getChildFile (name + ".pem");
        // A 3072-bit modulus is 768 hex digits, the length the signature tests assert.
        run ({ "openssl", "genrsa", "-out", key.privatePem.getFullPathName(), "3072" });

        // openssl prints a line of the form "Modulus=<hex>". The hex after the marker is kept and
        // trimmed of its newline.
        const auto modulus = run ({ "openssl", "rsa", "-in", key.privatePem.getFullPathName(), "-noout", "-modulus" });
        // JUCE's RSAKey text is two hex numbers separated by a comma. The first is the public
        // exponent, given here as the hex form of the value genrsa uses by default.
        key.publicKey = juce::RSAKey ("10001," + modulus.fromFirstOccurrenceOf ("Modulus=", false, false).trim());
        return key;
    }

    const KeyPair& testKey()
    {
        // Built once per process and shared, so every sign() call uses the same key and the slow
        // key generation runs only once.
        static const KeyPair key = makeKey ("test");
        return key;
    }

    juce::String sign (const juce::String& json, const KeyPair& key)
    {
        // Each call gets a new file name in the scratch folder, so inputs never overwrite one
        // another.
        const auto input = scratch().getNonexistentChildFile ("feed", ".json", false);
        input.replaceWithText (json);
        // The signing tool's path comes from a build macro. Its printed signed text ends with a
        // newline, which trim() removes.
        const auto signedText = run ({ QUARNE_FEED_SIGN, key.privatePem.getFullPathName(), input.getFullPathName() }).trim();
        input.deleteFile();
        return signedText;
    }

    juce::String feedJson (const juce::String& latest, const juce::String& product, bool critical)
    {
        // latest and product are pasted in without escaping, so they must not contain quotes or
        // backslashes. The notes hold an escaped quote so that signing covers escapes.
        return "{\n  \"product\": \"" + product + "\",\n  \"latest\": \"" + latest + "\",\n"
               "  \"released\": \"2026-11-16\",\n  \"critical\": " + (critical ? "true" : "false") + ",\n"
               "  \"download\": { \"win\": \"https://www.zelkdsp.com/download/quarne-" + latest + ".exe\" },\n"
               "  \"notes\": [ \"Faster loading\", \"Fixed \\\"FREEZE\\\" clicks\" ]\n}\n";
    }

    juce::String withMember (const juce::String& json, const juce::String& name, const juce::var& value)
    {
        // If the text is not a JSON object, it is re-serialized unchanged. setProperty keeps an
        // existing member in its place and appends a new one at the end.
        auto parsed = juce::JSON::parse (json);
        if (auto* o = parsed.getDynamicObject())
            o->setProperty (name, value);
        // Writing it on one line drops the original layout. The signature tests show that layout
        // is not covered by the signature.
        return juce::JSON::toString (parsed, true);
    }

    FeedServer::FeedServer()
    {
        // Each server gets its own root folder inside the scratch folder, so put() files of one
        // server never reach another.
        folder = scratch().getNonexistentChildFile ("server", {}, false);
        folder.createDirectory();
        const auto portFile = folder.getChildFile ("port");

        // Flags of 0 capture none of the server's output streams. Start-up errors are read from
        // requests.log.err instead.
        const bool started = process.start (juce::StringArray { "python3", "-I", QUARNE_FEED_SERVER,
                                                                 "--root", folder.getFullPathName(),
                                                                 "--log", folder.getChildFile ("requests.log").getFullPathName(),
                                                                 "--port-file", portFile.getFullPathName(),
                                                                 "--lifetime", "300" }, 0);
        if (! started)
        {
            ADD_FAILURE() << "cannot start the feed server";
            return;
        }

        // Python's start can take a while when the machine is busy.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Polls every 10 ms until the port file appears, the process ends, or kStallMs passes,
        // whichever comes first.
        while (! portFile.existsAsFile() && process.isRunning()
               && juce::Time::getMillisecondCounterHiRes() - start < quarne::test::kStallMs)
            juce::Thread::sleep (10);
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;

        juce::StringArray ports;
        // The file holds two space-separated ports: the one served and the one refusedUrl uses. A
        // missing file gives empty tokens, which getIntValue turns into 0, caught below.
        ports.addTokens (portFile.loadFileAsString().trim(), " ", {});
        port = ports[0].getIntValue();
        closedPort = ports[1].getIntValue();

        if (port == 0)
            ADD_FAILURE() << "the feed server did not start: "
                          << folder.getChildFile ("requests.log.err").loadFileAsString()
                          << (process.isRunning() ? " (running" : " (ended") << " after " << waited << " ms)";
    }

    FeedServer::~FeedServer()
    {
        // The process is killed and waited for, up to 5 s, before the folder is deleted.
        process.kill();
        process.waitForProcessToFinish (5000);
        folder.deleteRecursively();
    }

    void FeedServer::put (const juce::String& name, const juce::String& text)
    {
        // Written as UTF-8 with no line-ending change, so the served bytes are exactly the signed
        // text.
        folder.getChildFile (name).replaceWithText (text, false, false, nullptr);
    }

    juce::String FeedServer::url (const juce::String& path) const
    {
        return "http://127.0.0.1:" + juce::String (port) + "/" + path;
    }

    juce::String FeedServer::refusedUrl() const
    {
        return "http://127.0.0.1:" + juce::String (closedPort) + "/feed.json";
    }

    juce::StringArray FeedServer::requests() const
    {
        // The log is re-read on each call, so requests made since the last call are included.
        auto lines = juce::StringArray::fromLines (folder.getChildFile ("requests.log").loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    int FeedServer::requestCount (const juce::String& path) const
    {
        int n = 0;
        for (const auto& line : requests())
            if (line.upToFirstOccurrenceOf ("\t", false, false) == "/" + path)
                ++n;
        return n;
    }
}
