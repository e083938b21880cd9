#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <memory>

// Throw-away keys, signed feeds and a local feed server for the update tests.
namespace feedtest
{
    // Runs a command; its output, or a failed test naming the command.
    juce::String run (const juce::StringArray& command, int* exitCode = nullptr);

    // An RSA 3072 key pair made for this test process; only its public half
    // goes into the checker.
    struct KeyPair
    {
        juce::File privatePem;
        juce::RSAKey publicKey;
    };

    const KeyPair& testKey();
    KeyPair makeKey (const juce::String& name);

    // The feed signed with the signing tool.
    juce::String sign (const juce::String& json, const KeyPair& key = testKey());

    // An unsigned feed document.
    juce::String feedJson (const juce::String& latest, const juce::String& product = "QUARNE",
                           bool critical = false);

    // Replaces (or adds) a member of a signed document, keeping the order.
    juce::String withMember (const juce::String& json, const juce::String& name, const juce::var& value);

    // The local feed server, stopped when this goes.
    class FeedServer
    {
    public:
        FeedServer();
        ~FeedServer();

        // Serves text at /name.
        void put (const juce::String& name, const juce::String& text);

        juce::String url (const juce::String& path) const;
        juce::String refusedUrl() const;

        // Request paths in order, each with its User-Agent after a tab.
        juce::StringArray requests() const;
        int requestCount (const juce::String& path) const;

    private:
        juce::File folder;
        juce::ChildProcess process;
        int port = 0, closedPort = 0;
    };
}
