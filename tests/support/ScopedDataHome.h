#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quarne::test
{
    // Points XDG_DATA_HOME (and so the user's trash) at a folder of the
    // test's own while it lives; the folder need not exist.
    class ScopedDataHome
    {
    public:
        explicit ScopedDataHome (const juce::File& folder) : ScopedDataHome (folder.getFullPathName()) {}

        explicit ScopedDataHome (const juce::String& value)
        {
            if (const auto* now = std::getenv ("XDG_DATA_HOME"))
                before = now;
            setenv ("XDG_DATA_HOME", value.toRawUTF8(), 1);
        }

        ~ScopedDataHome()
        {
            if (before)
                setenv ("XDG_DATA_HOME", before->c_str(), 1);
            else
                unsetenv ("XDG_DATA_HOME");
        }

        ScopedDataHome (const ScopedDataHome&) = delete;
        ScopedDataHome& operator= (const ScopedDataHome&) = delete;

    private:
        std::optional<std::string> before;
    };

    // A file that a desktop's trash keeps for a trashed file: its
    // ".trashinfo" lines as written.
    inline juce::StringArray trashInfoLines (const juce::File& trash, const juce::String& nameInTrash)
    {
        juce::StringArray lines;
        lines.addLines (trash.getChildFile ("info").getChildFile ("./" + nameInTrash + ".trashinfo").loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    // The path a trashed file came from, as its info file says it.
    inline juce::String trashedFrom (const juce::File& trash, const juce::String& nameInTrash)
    {
        const auto path = trashInfoLines (trash, nameInTrash)[1];
        return path.startsWith ("Path=") ? juce::URL::removeEscapeChars (path.substring (5)) : juce::String();
    }
}
