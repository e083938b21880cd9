#pragma once

#include <juce_core/juce_core.h>

#include "StatePadding.h"

#include <string>

// A host state laid out by hand as JUCE's binary XML container: magic, the
// stated text length, the text and a terminating zero. The magic and length
// are free, so that tests can make damaged states.
namespace quarne::test
{
    inline juce::MemoryBlock stateContainer (juce::uint32 magic, juce::uint32 length, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) length);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // A saved state grown as a hostile project file grows one: `insert` put
    // before the root's closing tag and the stated length fixed.
    inline juce::MemoryBlock grownState (const juce::MemoryBlock& saved, const std::string& insert)
    {
        std::string text (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);
        text.insert (text.rfind ("</"), insert);

        juce::MemoryBlock block (saved.getData(), 4);
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
        block.append (&length, 4);
        block.append (text.data(), text.size() + 1);
        return block;
    }
}
