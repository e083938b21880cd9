// Signs an update feed: quarne_feed_sign <private-key.pem> <feed.json>
// Prints the feed's canonical text with the member "sig" added, the
// RSASSA-PKCS1-v1_5 / SHA-256 signature that OpenSSL makes over that text.
// The private key stays wherever the signer keeps it; nothing is written
// beside it.
#include "services/UpdateFeed.h"

#include <iostream>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << "quarne_feed_sign: " << message << std::endl;
        return 1;
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
        return fail ("usage: quarne_feed_sign <private-key.pem> <feed.json>");

    const juce::File key (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File input (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    juce::var feed;
    if (const auto parsed = juce::JSON::parse (input.loadFileAsString(), feed); parsed.failed() || feed.getDynamicObject() == nullptr)
        return fail ("no JSON object in " + input.getFullPathName());

    const auto canonical = zelk::online::canonicalText (feed);
    if (canonical.isEmpty())
        return fail ("the feed holds a value that cannot be signed");

    juce::TemporaryFile text, signature;
    if (! text.getFile().replaceWithText (canonical, false, false, nullptr))
        return fail ("cannot write a temporary file");

    juce::ChildProcess openssl;
    if (! openssl.start (juce::StringArray { "openssl", "dgst", "-sha256", "-sign", key.getFullPathName(),
                                             "-out", signature.getFile().getFullPathName(),
                                             text.getFile().getFullPathName() }))
        return fail ("cannot run openssl");

    const auto output = openssl.readAllProcessOutput();
    if (openssl.getExitCode() != 0)
        return fail ("openssl: " + output);

    juce::MemoryBlock sig;
    if (! signature.getFile().loadFileAsData (sig) || sig.getSize() == 0)
        return fail ("openssl made no signature");

    const auto hex = juce::String::toHexString (sig.getData(), (int) sig.getSize(), 0);
    const auto body = canonical.dropLastCharacters (1);
    std::cout << (body == "{" ? body : body + ", ") << "\"sig\": \"" << hex << "\"}" << std::endl;
    return 0;
}
