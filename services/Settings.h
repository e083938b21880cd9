#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// The one settings file of the process, shared by every instance and by both
// plug-in formats (they may run in one host, or in several processes).
namespace zelk::settings
{
    // The process's settings. Made on first use; any thread. Read through it;
    // write through modify() so that other processes' changes are not lost.
    // Writers exclude one another with a lock file beside the settings file.
    juce::PropertiesFile* get();

    // Reloads the file from disk under the inter-process lock, runs the change
    // and saves. Returns true when the file was written. Any thread; the change
    // must be short and must not wait for other threads.
    bool modify (const std::function<void (juce::PropertiesFile&)>& change);

    // Reads the file again when it changed on disk since this process last
    // read or wrote it (other processes, or another copy of this code, write
    // it too). Never waits: while someone else writes, it leaves the values
    // as they are. For readers that must see other instances' changes.
    void reloadIfChanged();

    juce::PropertiesFile::Options options();

    // The folder of the settings file (the presets and logs folders lie in
    // it). Does not make the settings object.
    juce::File folder();

    // The settings file itself.
    juce::File file();

    // Drops the process's settings object (what shutdown does); the next get()
    // reads the file again.
    void release();
}
