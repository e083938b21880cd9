#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// User presets: one XML file per preset in the "Presets" folder beside the
// settings file, named after the preset.
namespace sotrand::presets
{
    struct PresetMeta
    {
        juce::String category { "User" };
        juce::StringArray tags;
        juce::String description;
    };

    struct Preset
    {
        juce::String name;
        PresetMeta meta;
        juce::NamedValueSet values;
    };

    enum class SaveResult : int
    {
        saved = 0,
        exists = 1,
        noLegalName = 2,
        writeFailed = 3
    };
    using enum SaveResult;

    inline constexpr const char* kPresetExtension = ".quarne";

    juce::File presetFolder();

    // The one rule for the names of preset files, for listing, loading,
    // stepping, renaming and deleting alike: anything the file system can hold
    // that stays inside the preset folder (no "/", ".", ".." or empty name, at
    // most 255 bytes with the extension). On Windows also no "\", ":",
    // reserved characters, control characters, device names or trailing dots
    // and spaces. (Saving makes new names with the stricter safeFileName.)
    bool isPresetFileName (const juce::String& name);

    // The preset file of a name inside the preset folder, or an empty File
    // when isPresetFileName refuses the name.
    juce::File fileForName (const juce::String& name);

    // The child of a folder with exactly this file name: a leading "~" stays
    // part of the name instead of naming a home folder.
    juce::File childFile (const juce::File& folder, const juce::String& fileName);

    // The file a preset saved to a chosen file goes to: the chosen file when
    // it has the preset extension (any case), else the chosen file with its
    // extension replaced by the preset extension (added when it has none).
    juce::File withPresetExtension (const juce::File& chosen);

    // True when something is where the preset folder belongs but it cannot
    // be listed: no permission, a file in place of the folder, or a link
    // that leads to itself or to nothing.
    bool presetFolderUnreadable();

    // A legal file name made from any text; empty when there is none.
    juce::String safeFileName (const juce::String& text);

    bool isUserPresetFile (const juce::File& file);
    juce::Array<juce::File> userPresetFiles();
    bool naturalCompare (const juce::File& a, const juce::File& b);

    bool isMetaKey (const juce::String& attributeName);
    juce::StringArray parseTags (const juce::String& text);

    bool writePresetFile (const juce::File& file, const Preset& preset);
    std::optional<Preset> readPresetFile (const juce::File& file);

    SaveResult savePreset (const Preset& preset, bool overwrite, juce::String& savedName);

    // Writes new values into the preset's own file under its own name,
    // keeping the metadata the file holds: noLegalName when the file cannot
    // be read (it may have been renamed or deleted meanwhile).
    SaveResult resavePreset (const juce::String& name, const juce::NamedValueSet& values);

    // Renames the file and its stored name, and nothing else in it, as one
    // step: when it fails, the file stays as it was. Never replaces another
    // file, also not one that takes the new name meanwhile.
    juce::String renamePreset (const juce::String& oldName, const juce::String& newText);

    // True when the name newText gives is another preset's: a rename to it
    // is refused.
    bool isPresetNameTaken (const juce::String& oldName, const juce::String& newText);

    enum class DeleteResult : int
    {
        deleted = 0,        // in the recycle bin
        noRecycleBin = 1,   // the recycle bin cannot take it: the file stays
        failed = 2          // no such preset file
    };

    // Moves the preset's file to the recycle bin and drops its key from the
    // lists. Never deletes it for good.
    DeleteResult deletePreset (const juce::String& name);

    // Deletes the preset's file for good and drops its key from the lists:
    // only when the user agreed to lose it.
    bool deletePresetForGood (const juce::String& name);

    // Writes the given category, tags and description where they differ
    // from the file's; everything else in the file stays as it was.
    bool updatePresetMeta (const juce::String& name, const PresetMeta& meta);

    // Files larger than this are not read: the browser reads every file on
    // each refresh.
    inline constexpr juce::int64 kMaxPresetFileBytes = 256 * 1024;
}
