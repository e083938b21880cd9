#pragma once

#include <juce_core/juce_core.h>

// The favourites, recent and hidden preset lists, kept in the process-wide
// settings file as one entry per line and shared by every instance.
namespace sotrand::presets
{
    inline constexpr int kMaxRecentPresets = 10;

    // The lines of a list, blank lines dropped; read again from the settings
    // file when another process changed it.
    juce::StringArray readList (const juce::String& key);

    // Stores the list and saves at once; false (and a log line) when the
    // settings file could not be written.
    bool writeList (const juce::String& key, const juce::StringArray& list);

    // "U:" + name for a user preset, "F:" + name for a factory preset.
    juce::String presetKey (bool user, const juce::String& name);

    juce::StringArray favourites();
    // Writes the whole list over what is stored, other instances' entries included.
    void setFavourites (const juce::StringArray& entries);
    // Adds the key at the end (unless there) or removes every copy of it,
    // changing nothing else in the stored list: what a star does.
    void setFavourite (const juce::String& key, bool favourite);

    juce::StringArray recent();
    void pushRecent (bool user, const juce::String& name);

    // Plain factory preset names; "Init" and unknown names are never hidden.
    juce::StringArray hidden();
    void setHidden (const juce::String& name, bool hide);

    bool showHidden();
    void setShowHidden (bool show);

    // Renames (or, with an empty new key, drops) one entry of a list in place.
    void replaceListKey (const juce::String& listKey, const juce::String& oldKey, const juce::String& newKey);
}
