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
    //
    // A change that could not be saved is kept and made again, in order, on
    // the next fresh read of the file (by the next modify or reload), so that
    // it lands on what other processes saved meanwhile. So the change may run
    // later, on another thread: it must own what it uses (capture by value).
    bool modify (const std::function<void (juce::PropertiesFile&)>& change);

    // How many unsaved changes are kept to be made again; past it the oldest
    // is kept only as the values it left, which then win over other
    // processes' values of those keys.
    constexpr int kMaxUnsavedChanges = 64;

    // Reads the file again when it changed on disk since this process last
    // read or wrote it (other processes, or another copy of this code, write
    // it too). Never waits: while someone else writes, it leaves the values
    // as they are. For readers that must see other instances' changes; this
    // process's unsaved changes are made again on what it reads.
    void reloadIfChanged();

    // The most of the settings file that is read: a larger file is kept
    // aside, as a damaged one is. The product writes a few KB (a dozen values
    // and the preset lists, a line of at most a few hundred bytes for each
    // preset a user marks): a megabyte keeps thousands of those, and a plain
    // read of it takes milliseconds.
    constexpr juce::int64 kMaxFileBytes = 1024 * 1024;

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
