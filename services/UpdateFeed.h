#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

// The signed update feed: one JSON object whose member "sig" holds an
// RSASSA-PKCS1-v1_5 / SHA-256 signature (hexadecimal) over the canonical text
// of the object's other members. The signer and this reader share
// canonicalText, so the served document's white space does not matter, but
// every name, value and their order do.
namespace zelk::online
{
    // Limits on what is parsed at all: the feed is small and flat.
    constexpr int kMaxFeedBytes = 65536;
    constexpr int kMaxFeedNesting = 8;

    // Our fixed serialisation of a parsed JSON value, members in document
    // order, a top-level "sig" left out: {"a": 1, "b": [true, null], "c": "x"}.
    // Strings escape only '"', '\' and control characters; other characters
    // stay as they are (UTF-8). Numbers are integers or the shortest text that
    // reads back as the same double. Empty when the value is no object or
    // holds something JSON cannot (a non-finite number, a method, binary data).
    juce::String canonicalText (const juce::var& object);

    // True when the object's "sig" is a valid signature by the key's owner.
    // "sig" must be hexadecimal digits only, no longer than the modulus, and
    // below it.
    bool verifySignature (const juce::var& object, const juce::RSAKey& key);

    // Why a feed text was not accepted; empty when it was.
    struct FeedCheck
    {
        juce::var object;
        juce::String error;
    };

    // Checks size, strict UTF-8 and nesting before parsing, then the
    // signature. Every feed text is read through the bytes form.
    FeedCheck readSignedFeed (const juce::MemoryBlock& body, const juce::RSAKey& key);
    FeedCheck readSignedFeed (const juce::String& text, const juce::RSAKey& key);

    // The parsed object when the text is a signed JSON object, else void.
    juce::var parseSigned (const juce::String& text, const juce::RSAKey& key);

    // Deepest nesting of arrays and objects, counting only brackets outside
    // strings; stops counting past limit.
    int jsonNesting (const juce::String& text, int limit);
}
