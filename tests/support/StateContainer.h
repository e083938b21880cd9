#pragma once

#include <juce_core/juce_core.h>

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
}
