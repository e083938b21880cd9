/*
 * Checks a feed answer in order of cost: size, strict UTF-8, nesting depth, parsing as a JSON
 * object, then an RSA signature over SHA-256 in EMSA-PKCS1-v1_5 form. The signature covers a
 * canonical text rebuilt from the parsed object rather than the received bytes. That text keeps
 * the members in their stored order, leaves out the top-level "sig", uses fixed separators,
 * escapes strings and writes doubles in their shortest form. verify raises the signature to the
 * key's exponent modulo its modulus and compares the result with encodedDigest of that text.
 * readSignedFeed returns either the object or an error text, and the other entry points wrap it.
 */
#include "services/UpdateFeed.h"

#include "services/StrictUtf8.h"

#include <charconv>
#include <cmath>

namespace zelk::online
{
    namespace
    {
        // DER prefix of DigestInfo for SHA-256 (RFC 8017, 9.2 note 1).
        const juce::uint8 kSha256DigestInfo[] = { 0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                                  0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20 };

        // Below this a key is too weak to believe.
        constexpr int kMinModulusBits = 2048;

        // Declared ahead because writeMembers and writeValue call each other for nested values.
        bool writeValue (const juce::var& v, juce::String& out);

        void writeString (const juce::String& s, juce::String& out)
        {
            out << '"';
            for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                switch (c)
                {
                    case '"':  out << "\\\""; break;
                    case '\\': out << "\\\\"; break;
                    case '\b': out << "\\b"; break;
                    case '\f': out << "\\f"; break;
                    case '\n': out << "\\n"; break;
                    case '\r': out << "\\r"; break;
                    case '\t': out << "\\t"; break;
                    default:
                        if (c < 0x20)
                            out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                        else
                            out << juce::String::charToString (c);
                }
            }
            out << '"';
        }

        bool writeDouble (double d, juce::String& out)
        {
            // NaN or infinity make the whole canonical text fail.
            if (! std::isfinite (d))
                return false;

            char buffer[32];
            // Without a format, to_chars gives the shortest text that reads back to the same
            // value, for example "0.1" or "1e+21".
            const auto r = std::to_chars (buffer, buffer + sizeof (buffer), d);
            if (r.ec != std::errc())
                return false;

            out << juce::String (buffer, (size_t) (r.ptr - buffer));
            return true;
        }

        bool writeMembers (const juce::NamedValueSet& members, bool skipSig, juce::String& out)
        {
            out << '{';
            bool first = true;
            for (const auto& m : members)
            {
                // canonicalText asks to skip "sig" only at the top level, so a "sig" inside a
                // nested object is signed like any other member.
                if (skipSig && m.name.toString() == "sig")
                    continue;

                if (! first)
                    out << ", ";
                first = false;

                writeString (m.name.toString(), out);
                out << ": ";
                if (! writeValue (m.value, out))
                    return false;
            }
            out << '}';
            return true;
        }

        bool writeValue (const juce::var& v, juce::String& out)
        {
            if (v.isVoid())   { out << "null"; return true; }
            if (v.isBool())   { out << ((bool) v ? "true" : "false"); return true; }
            // Int is tested before int64 and both before double, so integers never go through
            // writeDouble.
            if (v.isInt())    { out << (int) v; return true; }
            if (v.isInt64())  { out << (juce::int64) v; return true; }
            if (v.isDouble()) return writeDouble ((double) v, out);
            if (v.isString()) { writeString (v.toString(), out); return true; }

            if (auto* array = v.getArray())
            {
                out << '[';
                for (int i = 0; i < array->size(); ++i)
                {
                    if (i > 0)
                        out << ", ";
                    if (! writeValue (array->getReference (i), out))
                        return false;
                }
                out << ']';
                return true;
            }

            if (auto* object = v.getDynamicObject())
                return writeMembers (object->getProperties(), false, out);

            // Any such value empties the canonical text, and the feed is then refused.
            return false; // undefined, methods, binary data
        }

        // An empty string passes; verify rejects an empty signature first.
        bool isHexDigits (const juce::String& s)
        {
            for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
                if (juce::CharacterFunctions::getHexDigitValue (*p) < 0)
                    return false;
            return true;
        }

        // EMSA-PKCS1-v1_5 encoding of the text's SHA-256, as a number.
        juce::BigInteger encodedDigest (const juce::String& text, int modulusBytes)
        {
            const auto utf8 = text.toUTF8();
            // sizeInBytes counts the terminating null, which the hash leaves out.
            const auto hash = juce::SHA256 (utf8.getAddress(), utf8.sizeInBytes() - 1).getRawData();

            const auto tLength = (int) sizeof (kSha256DigestInfo) + (int) hash.getSize();
            juce::MemoryBlock em ((size_t) modulusBytes, true);
            auto* bytes = static_cast<juce::uint8*> (em.getData());
            // For a 256-byte modulus: tLength is 19 + 32 = 51, byte 0 stays zero, 0xff fills bytes
            // 2 to 203, byte 204 stays zero, the prefix goes to 205 to 223 and the hash to 224 to
            // 255.
            bytes[1] = 0x01;
            for (int i = 2; i < modulusBytes - tLength - 1; ++i)
                bytes[i] = 0xff;
            std::memcpy (bytes + modulusBytes - tLength, kSha256DigestInfo, sizeof (kSha256DigestInfo));
            std::memcpy (bytes + modulusBytes - (int) hash.getSize(), hash.getData(), hash.getSize());

            // BigInteger reads its first byte as the least significant one.
            std::reverse (bytes, bytes + modulusBytes);
            juce::BigInteger value;
            value.loadFromMemoryBlock (em);
            return value;
        }

        bool verify (const juce::var& object, const juce::RSAKey& key, juce::String& error)
        {
            const auto keyText = key.toString();
            juce::BigInteger exponent, modulus;
            // The key text holds the exponent and the modulus as hex, separated by a comma.
            exponent.parseString (keyText.upToFirstOccurrenceOf (",", false, false), 16);
            modulus.parseString (keyText.fromFirstOccurrenceOf (",", false, false), 16);

            if (! key.isValid() || exponent.isZero() || modulus.getHighestBit() + 1 < kMinModulusBits)
            {
                error = "no valid key";
                return false;
            }

            const auto sigValue = object.getProperty ("sig", {});
            const auto sig = sigValue.isString() ? sigValue.toString() : juce::String();
            // Bytes the modulus takes; a 2048-bit modulus has highest bit 2047, giving (2047 + 8)
            // / 8 = 256.
            const int modulusBytes = (modulus.getHighestBit() + 8) / 8;

            if (sig.isEmpty())
            {
                error = "no signature";
                return false;
            }

            // Checked before reading, so that junk or a huge number costs nothing.
            if (sig.length() > modulusBytes * 2 || ! isHexDigits (sig))
            {
                error = "malformed signature";
                return false;
            }

            juce::BigInteger s;
            s.parseString (sig, 16);
            // A value not below the modulus cannot be a signature made with it.
            if (s.compare (modulus) >= 0)
            {
                error = "malformed signature";
                return false;
            }

            const auto text = canonicalText (object);
            if (text.isEmpty())
            {
                error = "unsupported value in the feed";
                return false;
            }

            // Raises s to the public exponent modulo the modulus, in place.
            s.exponentModulo (exponent, modulus);
            if (s != encodedDigest (text, modulusBytes))
            {
                error = "wrong signature";
                return false;
            }

            return true;
        }
    }

    juce::String canonicalText (const juce::var& object)
    {
        auto* o = object.getDynamicObject();
        // Empty for anything but an object, and for an object holding a value that cannot be
        // written.
        if (o == nullptr || object.isArray())
            return {};

        juce::String out;
        return writeMembers (o->getProperties(), true, out) ? out : juce::String();
    }

    bool verifySignature (const juce::var& object, const juce::RSAKey& key)
    {
        juce::String error;
        // Only whether the signature holds; the reason for a failure is dropped.
        return object.getDynamicObject() != nullptr && verify (object, key, error);
    }

    // Counts bracket depth outside strings and returns as soon as it passes limit: with limit 3,
    // "[[[[" returns 4 at its fourth bracket. A closing bracket at depth 0 is ignored.
    int jsonNesting (const juce::String& text, int limit)
    {
        int depth = 0, deepest = 0;
        juce::juce_wchar quote = 0; // the quote that opened the string we are in
        bool escaped = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (quote != 0)
            {
                // The parser also takes single-quoted strings: a double quote
                // inside one must not hide the brackets that follow.
                if (escaped)        escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == quote) quote = 0;
                continue;
            }

            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '[' || c == '{')
            {
                deepest = juce::jmax (deepest, ++depth);
                if (deepest > limit)
                    return deepest;
            }
            else if ((c == ']' || c == '}') && depth > 0)
                --depth;
        }

        return deepest;
    }

    // Each refusal gives an empty object and an error text; success gives the object and an empty
    // error.
    FeedCheck readSignedFeed (const juce::MemoryBlock& body, const juce::RSAKey& key)
    {
        if (body.isEmpty())
            return { {}, "no answer" };

        if (body.getSize() > (size_t) kMaxFeedBytes)
            return { {}, "answer too large" };

        // The framework's decoder turns malformed bytes into other characters.
        if (! support::isStrictUtf8 (body.getData(), body.getSize()))
            return { {}, "answer is not UTF-8" };

        const auto text = juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int) body.getSize());

        // JUCE's parser recurses once per level: deep nesting would exhaust the stack.
        if (jsonNesting (text, kMaxFeedNesting) > kMaxFeedNesting)
            return { {}, "answer nested too deeply" };

        juce::var parsed;
        // Arrays are refused as well, so only a top-level object reaches verify.
        if (juce::JSON::parse (text, parsed).failed() || parsed.getDynamicObject() == nullptr || parsed.isArray())
            return { {}, "answer is no JSON object" };

        juce::String error;
        if (! verify (parsed, key, error))
            return { {}, error };

        return { parsed, {} };
    }

    FeedCheck readSignedFeed (const juce::String& text, const juce::RSAKey& key)
    {
        // An empty string becomes an empty block and fails as "no answer".
        return readSignedFeed (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), key);
    }

    juce::var parseSigned (const juce::String& text, const juce::RSAKey& key)
    {
        // An empty var on any failure; the error text is dropped.
        return readSignedFeed (text, key).object;
    }
}
