/*
 * Loads, saves, renames and deletes presets for the Platform, and builds a preset from the live
 * parameters. Loads hand values, name and source to load(). Saves and renames record the new name
 * and source through setIdentity, or only broadcast a change. Saves, renames and deletes first
 * call runPendingActions so that queued changes are in place. Each outcome is logged with a
 * "Presets: " prefix.
 */
#include "platform/Platform.h"

#include "presets/FactoryBank.h"
#include "presets/PresetLists.h"
#include "presets/PresetValues.h"
#include "services/Log.h"

namespace sotrand
{
namespace
{
    void log (const juce::String& message)
    {
        // The fixed prefix lets preset lines be picked out of the shared log.
        zelk::support::writeLogLine ("Presets: " + message);
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    // Turns a save outcome into log text; any value outside the four named cases reads as
    // "unknown".
    juce::String resultText (presets::SaveResult result)
    {
        switch (result)
        {
            case presets::saved: return "saved";
            case presets::exists: return "a preset of that name exists";
            case presets::noLegalName: return "no legal file name";
            case presets::writeFailed: return "write failed";
        }
        return "unknown";
    }
}

bool Platform::loadFactoryPreset (int index, bool addToRecent)
{
    const auto& list = presets::factoryPresets();
    // Negative and too-large indices are both refused here, with a log line, before the list is
    // indexed.
    if (! juce::isPositiveAndBelow (index, (int) list.size()))
    {
        log ("no factory preset " + juce::String (index));
        return false;
    }

    const auto& entry = list[(size_t) index];
    load ({ presets::factoryValues (entry), entry.name, factory });

    // The first factory entry serves as the init sound and never enters the recent list, even when
    // asked to.
    if (addToRecent && index > 0)
        presets::pushRecent (false, entry.name);

    log ("load factory " + quoted (entry.name));
    return true;
}

bool Platform::loadFactoryPresetNamed (const juce::String& presetName)
{
    // Always asks for the recent list; the index check in loadFactoryPreset still refuses a name
    // factoryIndex cannot place.
    return loadFactoryPreset (presets::factoryIndex (presetName), true);
}

bool Platform::loadInit()
{
    return loadFactoryPreset (0, false);
}

bool Platform::loadUserPreset (const juce::String& presetName)
{
    // An empty name is refused without touching the file system.
    if (presetName.isEmpty())
        return false;
    return loadFile (presets::fileForName (presetName));
}

bool Platform::loadFile (const juce::File& f)
{
    const auto preset = presets::readPresetFile (f);
    if (! preset)
    {
        log ("could not read " + quoted (f.getFullPathName()));
        return false;
    }

    // A user preset is always known by its file name.
    const auto isUser = presets::isUserPresetFile (f);
    // A file outside the user folder keeps its stored, trimmed name; a blank one falls back to the
    // file name, so a file named Pad whose stored name is only spaces loads as "Pad".
    auto presetName = preset->name.trim();
    if (isUser || presetName.isEmpty())
        presetName = f.getFileNameWithoutExtension();

    // Only a file that isUserPresetFile accepts counts as a user preset and joins the recent list;
    // any other is marked as a plain file.
    load ({ preset->values, presetName, isUser ? user : file });

    if (isUser)
        presets::pushRecent (true, presetName);

    log ("load " + presetSourceName (isUser ? user : file) + " " + quoted (presetName));
    return true;
}

presets::SaveResult Platform::saveUserPreset (const juce::String& presetName, const presets::PresetMeta& meta, bool overwrite)
{
    // A change still waiting for its fade must land first: the save would
    // otherwise capture the sound it is about to replace.
    runPendingActions();

    const presets::Preset preset { presetName, meta, presets::captureValues (parameters) };
    juce::String savedName;
    // savedName receives the name the preset was stored under, and the identity takes that name
    // rather than the requested one.
    const auto result = presets::savePreset (preset, overwrite, savedName);

    // On exists, noLegalName or writeFailed the identity and slot stay as they were.
    if (result == presets::saved)
        setIdentity ({ savedName, user, currentSlot() }, true);

    log ("save " + quoted (presetName) + ": " + resultText (result));
    return result;
}

presets::SaveResult Platform::resaveCurrentUserPreset()
{
    runPendingActions();

    const auto current = identity();
    // Only a user preset has its own file to write back to; any other source gets noLegalName.
    if (current.source != user)
        return presets::noLegalName;

    // Straight back into the preset's own file: a new save would clean the
    // name first and could write a second file beside the user's preset.
    const auto result = presets::resavePreset (current.name, presets::captureValues (parameters));
    // Here noLegalName means the existing file could not be read; it returns before the identity
    // is touched.
    if (result == presets::noLegalName)
    {
        log ("resave " + quoted (current.name) + ": the file cannot be read");
        return result;
    }

    if (result == presets::saved)
        setIdentity ({ current.name, user, current.slot }, true);

    log ("resave " + quoted (current.name) + ": " + resultText (result));
    return result;
}

bool Platform::saveToFile (const juce::File& chosen)
{
    runPendingActions();

    // The preset's name comes from the final path, not from the current identity: choosing Bass
    // saves under the name "Bass".
    const auto path = presets::withPresetExtension (chosen);
    auto preset = currentPreset();
    preset.name = path.getFileNameWithoutExtension();

    if (! presets::writePresetFile (path, preset))
    {
        log ("could not write " + quoted (path.getFullPathName()));
        return false;
    }

    // A path inside the user presets becomes the current user preset; elsewhere the identity is
    // unchanged and listeners are only told.
    if (presets::isUserPresetFile (path))
        setIdentity ({ preset.name, user, currentSlot() }, true);
    else
        broadcaster.sendChangeMessage();

    log ("saved to " + quoted (path.getFullPathName()));
    return true;
}

bool Platform::renameUserPreset (const juce::String& oldName, const juce::String& newName)
{
    runPendingActions();

    // The file may take a cleaned form of the name; everything else follows
    // the file.
    const auto used = presets::renamePreset (oldName, newName);
    // An empty result means the rename failed; slots and identity stay untouched.
    if (used.isEmpty())
    {
        log ("rename " + quoted (oldName) + " to " + quoted (newName) + " failed");
        return false;
    }

    {
        // Slots are shared state and are changed only under the lock; every valid user slot
        // holding the old name takes the stored name.
        const juce::ScopedLock sl (lock);
        for (auto& s : slots)
            if (s.valid && s.source == user && s.name == oldName)
                s.name = used;
    }

    // The identity is re-set even when it did not name the renamed preset.
    auto current = identity();
    if (current.source == user && current.name == oldName)
        current.name = used;
    setIdentity (current, true);

    log ("renamed " + quoted (oldName) + " to " + quoted (used));
    return true;
}

presets::DeleteResult Platform::deleteUserPreset (const juce::String& presetName)
{
    runPendingActions();

    const auto result = presets::deletePreset (presetName);
    // Only a completed move to the recycle bin forgets the preset; the other results are logged
    // and returned.
    switch (result)
    {
        case presets::DeleteResult::deleted:
            forgetDeletedPreset (presetName);
            log ("moved " + quoted (presetName) + " to the recycle bin");
            break;
        case presets::DeleteResult::noRecycleBin:
            log ("the recycle bin cannot take " + quoted (presetName));
            break;
        case presets::DeleteResult::failed:
            log ("delete " + quoted (presetName) + " failed");
            break;
    }
    return result;
}

bool Platform::deleteUserPresetForGood (const juce::String& presetName)
{
    runPendingActions();

    // Unlike deleteUserPreset, this removes the file without the recycle bin.
    if (! presets::deletePresetForGood (presetName))
    {
        log ("delete " + quoted (presetName) + " for good failed");
        return false;
    }

    forgetDeletedPreset (presetName);
    log ("deleted " + quoted (presetName) + " for good");
    return true;
}

void Platform::forgetDeletedPreset (const juce::String& presetName)
{
    // The sound stays, as if it had been loaded from a file.
    auto current = identity();
    // A deleted user preset "Lead" that is current stays as "Lead" with its values, but becomes a
    // file preset, so resaving it is refused.
    if (current.source == user && current.name == presetName)
        current.source = file;
    setIdentity (current, true);
}

bool Platform::updateUserPresetMeta (const juce::String& presetName, const presets::PresetMeta& meta)
{
    const auto ok = presets::updatePresetMeta (presetName, meta);
    if (! ok)
        log ("metadata of " + quoted (presetName) + " could not be written");

    // Listeners are told even when the metadata could not be written.
    broadcaster.sendChangeMessage();
    return ok;
}

presets::Preset Platform::currentPreset() const
{
    const auto current = identity();

    presets::Preset preset;
    // The factory init sound is offered as "My preset", so saving it does not reuse the factory
    // name.
    preset.name = current.source == factory && current.name == "Init" ? juce::String ("My preset") : current.name;

    if (current.source == user)
    {
        // An unreadable user file leaves the metadata at its defaults.
        if (const auto stored = presets::readPresetFile (presets::fileForName (current.name)))
            preset.meta = stored->meta;
    }
    else if (current.source == factory)
    {
        const auto index = presets::factoryIndex (current.name);
        // Index 0 and negative indices carry no factory metadata.
        if (index > 0)
        {
            const auto& entry = presets::factoryPresets()[(size_t) index];
            preset.meta.category = entry.category;
            preset.meta.tags = entry.tags;
            preset.meta.description = entry.description;
        }
    }

    // Values always come from the live parameters, whatever the source.
    preset.values = presets::captureValues (parameters);
    return preset;
}
}
