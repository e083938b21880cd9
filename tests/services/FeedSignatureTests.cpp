/*
 * Tests the signed-feed reader. canonicalText turns a parsed object into the exact text that gets
 * signed. parseSigned and readSignedFeed verify a feed's "sig" member against an RSA public key,
 * and jsonNesting bounds bracket depth before parsing. Feeds come from feedJson and are signed by
 * the external tool with the per-process test key, then altered one way at a time to show what the
 * signature covers. Hostile inputs are timed against the good feed measured in the same run, and
 * the shipped key is checked against a stored sample.
 */
#include "FeedFixture.h"
#include "HangGuard.h"
#include "StrayBytes.h"

#include "services/FeedKey.h"
#include "services/UpdateFeed.h"

#include <gtest/gtest.h>

using namespace zelk::online;
using namespace feedtest;

namespace
{
    bool accepted (const juce::String& text, const juce::RSAKey& key = testKey().publicKey)
    {
        // A feed counts as accepted only when parseSigned returns an object.
        return parseSigned (text, key).isObject();
    }

    juce::String sigOf (const juce::String& signedText)
    {
        return juce::JSON::parse (signedText).getProperty ("sig", {}).toString();
    }

}

TEST (FeedSignature, CanonicalTextIsOurFixedFormInDocumentOrder)
{
    const auto doc = juce::JSON::parse (R"({ "sig": "ab", "b": [1, -2.5, 1e21, true, null, {"x": "y"}],
        "a": "tab\t\"quote\" back\\slash \u00e9 \u0001 /", "n": 9007199254740993, "sig2": false })");

    EXPECT_EQ (canonicalText (doc),
               juce::String::fromUTF8 (R"({"b": [1, -2.5, 1e+21, true, null, {"x": "y"}], )"
                                       "\"a\": \"tab\\t\\\"quote\\\" back\\\\slash \xc3\xa9 \\u0001 /\", "
                                       R"("n": 9007199254740993, "sig2": false})"));

    // A value JSON cannot hold is never signed.
    EXPECT_TRUE (canonicalText (juce::var (1)).isEmpty());
    // A top-level number or array gives empty text, which the signing tool reports as a value that
    // cannot be signed.
    EXPECT_TRUE (canonicalText (juce::var (juce::Array<juce::var> { 1 })).isEmpty());
}

TEST (FeedSignature, SignatureCoversNamesValuesAndOrderButNotLayout)
{
    const auto signedText = sign (feedJson ("1.0.10"));
    ASSERT_TRUE (accepted (signedText)) << signedText;

    const auto sig = sigOf (signedText);
    const auto reindented = juce::JSON::toString (juce::JSON::parse (signedText), false);
    // Puts sig first. This relies on the signing tool printing ", \"sig\"" as the last member, so
    // everything before it is the body.
    const auto sigFirst = R"({"sig": ")" + sig + "\", " + signedText.fromFirstOccurrenceOf ("{", false, false)
                              .upToLastOccurrenceOf (", \"sig\"", false, false) + "}";

    struct Case { const char* what; juce::String text; bool valid; };
    // The accepted variants show that layout, the position of sig and the case of its hex lie
    // outside the signature. Every change to the members, their order or the hex value is refused.
    const Case cases[] = {
        { "re-indented", reindented, true },
        { "sig moved to the front", sigFirst, true },
        { "upper-case hex", signedText.replace (sig, sig.toUpperCase()), true },
        { "members swapped", signedText.replace (R"("product": "QUARNE", "latest": "1.0.10")",
                                                 R"("latest": "1.0.10", "product": "QUARNE")"), false },
        { "one letter changed", signedText.replace ("Faster", "Fastor"), false },
        { "member added", signedText.replace ("{", R"({"extra": 1, )"), false },
        { "no sig", signedText.replace (R"(, "sig": ")" + sig + "\"", ""), false },
        { "empty sig", signedText.replace (sig, ""), false },
        { "sig of another type", signedText.replace ("\"" + sig + "\"", "12"), false },
        { "junk after the digits", signedText.replace (sig, sig + "zz"), false },
        { "junk before the digits", signedText.replace (sig, "0x" + sig), false },
        { "white space in the digits", signedText.replace (sig, sig.substring (0, 10) + " " + sig.substring (10)), false },
        { "one leading zero too many", signedText.replace (sig, "0" + sig), false },
        { "a digit changed", signedText.replace (sig, (sig[0] == 'a' ? "b" : "a") + sig.substring (1)), false },
    };

    for (const auto& c : cases)
    {
        // Guards that each replace() really changed the text; otherwise a case would quietly test
        // the unaltered feed.
        ASSERT_NE (c.text, signedText) << c.what;
        EXPECT_EQ (accepted (c.text), c.valid) << c.what << "\n" << c.text;
    }
}

TEST (FeedSignature, OnlyTheRightKeyVerifies)
{
    const auto signedText = sign (feedJson ("1.0.10"));
    const auto other = makeKey ("other");

    EXPECT_FALSE (accepted (signedText, other.publicKey));
    // An empty key verifies nothing.
    EXPECT_FALSE (accepted (signedText, juce::RSAKey()));
    EXPECT_TRUE (accepted (sign (feedJson ("1.0.10"), other), other.publicKey));
}

TEST (FeedSignature, SignatureAtOrAboveTheModulusIsRejected)
{
    const auto signedText = sign (feedJson ("1.0.10"));
    const auto modulus = testKey().publicKey.toString().fromFirstOccurrenceOf (",", false, false);
    // 3072 bits at four bits per hex digit gives 768 digits.
    ASSERT_EQ (modulus.length(), 768);

    // Both the modulus itself and a 768-digit all-f value, which is larger than the modulus, must
    // be refused.
    EXPECT_FALSE (accepted (signedText.replace (sigOf (signedText), modulus)));
    EXPECT_FALSE (accepted (signedText.replace (sigOf (signedText), juce::String::repeatedString ("f", 768))));
}

TEST (FeedSignature, HostileInputIsRejectedQuicklyBeforeParsing)
{
    const auto signedText = sign (feedJson ("1.0.10"));
    const auto sig = sigOf (signedText);

    struct Case { const char* what; juce::String text; };
    const Case cases[] = {
        { "1 MB sig", signedText.replace (sig, juce::String::repeatedString ("7", 1 << 20)) },
        { "10,000-digit sig", signedText.replace (sig, juce::String::repeatedString ("7", 10000)) },
        { "100,000 nested [", juce::String::repeatedString ("[", 100000) },
        { "60,000 nested [", juce::String::repeatedString ("[", 60000) },
        // The parser takes single-quoted strings too: a double quote inside one
        // must not hide the brackets from the nesting count.
        { "60,000 [ after a single-quoted \"", "['\"', " + juce::String::repeatedString ("[", 60000) },
        { "9 levels", R"({"a": [[[[[[[[1]]]]]]]], "sig": ")" + sig + "\"}" },
        { "no JSON", "this is not JSON" },
        { "truncated", signedText.dropLastCharacters (5) },
        { "an array", "[" + signedText + "]" },
        { "HTML", "<!DOCTYPE html><html><body>Not here</body></html>" },
        { "empty", {} },
    };

    // The good feed checked in this run: what each is measured against, byte for byte.
    const auto plainMs = quarne::test::plainCostMs ([&] { accepted (signedText); }, "the good feed");
    // The good feed's byte count is passed to costLimitMs with each case's size, so the allowed
    // time depends on how large the input is.
    const auto plainBytes = signedText.getNumBytesAsUTF8();

    for (const auto& c : cases)
    {
        bool wasAccepted = true;
        // The limit is costLimitMs of the good feed's time and the two byte sizes, with 10.0 as
        // its last argument.
        const auto took = quarne::test::leastCostMs (3, [] {}, [&] { wasAccepted = accepted (c.text); }, c.what);
        EXPECT_LT (took, quarne::test::costLimitMs (plainMs, plainBytes, c.text.getNumBytesAsUTF8(), 10.0))
            << c.what << ": processor time in ms against " << plainMs << " for the good feed";
        EXPECT_FALSE (wasAccepted) << c.what;
    }

    // Deep nesting is refused with an error text, not only with an empty result.
    EXPECT_GT (readSignedFeed (juce::String::repeatedString ("[", 60000), testKey().publicKey).error.length(), 0);
}

TEST (FeedSignature, NestingCountsOnlyBracketsOutsideStrings)
{
    // Brackets inside strings are ignored, including after an escaped quote, so the depth is 3.
    // 100000 open brackets give 9, showing the count stops one past the limit of 8.
    EXPECT_EQ (jsonNesting (R"({"a": "[[[[{{{{", "b": [[1], {"c": "\"]"}]})", 8), 3);
    EXPECT_EQ (jsonNesting (juce::String::repeatedString ("[", 100000), 8), 9);
    EXPECT_EQ (jsonNesting (R"(['"[[[[', [[1]]])", 8), 3);
    // A double quote inside single quotes does not open a string, so the 20 brackets after it
    // count, and the depth is capped at 9.
    EXPECT_EQ (jsonNesting ("['\"', " + juce::String::repeatedString ("[", 20), 8), 9);

    // Eight levels are allowed.
    const auto eight = sign (R"({"product": "QUARNE", "deep": [[[[[[[1]]]]]]]})");
    EXPECT_EQ (jsonNesting (eight, 8), 8);
    EXPECT_TRUE (accepted (eight));
}

TEST (FeedSignature, ShippedKeyIsAnRsa3072PublicKey)
{
    const juce::RSAKey key (kFeedPublicKey);
    ASSERT_TRUE (key.isValid());
    const auto text = key.toString();
    EXPECT_EQ (text.upToFirstOccurrenceOf (",", false, false), "10001");
    // The shipped key must have the same 768-digit modulus as the test keys.
    EXPECT_EQ (text.fromFirstOccurrenceOf (",", false, false).length(), 768);

    // A feed signed offline with the maker's private key.
    const auto sample = juce::File (QUARNE_SERVICES_TEST_DATA).getChildFile ("signed-feed-sample.json").loadFileAsString();
    ASSERT_TRUE (sample.isNotEmpty());
    EXPECT_TRUE (accepted (sample, key));
    // Refused under the test key, which shows the sample is not simply accepted by any key.
    EXPECT_FALSE (accepted (sample, testKey().publicKey));
}

// A body that is no UTF-8 is refused before the JSON reader sees it, whether
// the bytes sit in a string or between members.
TEST (FeedSignature, BodiesThatAreNoUtf8AreRefusedBeforeParsing)
{
    const auto signedText = sign (feedJson ("1.0.10")).toStdString();
    const auto asBytes = [] (const std::string& s) { return juce::MemoryBlock (s.data(), s.size()); };
    // The undamaged bytes read with no error, so each failure below comes from the inserted bytes.
    ASSERT_TRUE (readSignedFeed (asBytes (signedText), testKey().publicKey).error.isEmpty());

    for (const auto& stray : quarne::test::strayByteTable())
        for (const std::string after : { "\"Faster", "\"critical\": false," })
        {
            auto damaged = signedText;
            const auto at = damaged.find (after);
            ASSERT_NE (at, std::string::npos);
            // The stray bytes go once inside the notes string and once between members. Both must
            // give exactly the non-UTF-8 error.
            damaged.insert (at + after.size(), stray.bytes);

            EXPECT_EQ (readSignedFeed (asBytes (damaged), testKey().publicKey).error, "answer is not UTF-8")
                << stray.what << " after " << after;
        }
}
