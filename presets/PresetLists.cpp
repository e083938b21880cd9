/*
 * Keeps the favourites, recent and hidden preset lists, plus the show-hidden flag, as
 * newline-joined text under settings keys. Every edit goes through changeList: inside
 * zelk::settings::modify it parses the stored text, lets a lambda edit the array, and writes it
 * back. The edit therefore works on what is stored at that moment, not on a copy read earlier.
 * Reads call reloadIfChanged first. Blank entries and entries holding a line break are dropped on
 * every write, because they would not come back as the same entry.
 */
#include "presets/PresetLists.h"

#include "presets/FactoryBank.h"
#include "services/Log.h"
#include "services/Settings.h"

namespace sotrand::presets
{
namespace
{
    juce::StringArray parseList (const juce::String& text)
    {
        // Turns CRLF and lone CR into LF, so text saved with any line ending splits the same way.
        const auto unified = text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');
        // The empty quote-character string means quotes get no special treatment.
        auto lines = juce::StringArray::fromTokens (unified, "\n", "");

        // Walks backwards so a removal never shifts an index still to be visited. Only
        // whitespace-only lines go; kept lines keep their spaces, so " A " stays " A ".
        for (int i = lines.size(); --i >= 0;)
            if (lines[i].trim().isEmpty())
                lines.remove (i);
        return lines;
    }

    // An entry with a line break would come back as two entries.
    bool isStorableEntry (const juce::String& entry)
    {
        return entry.trim().isNotEmpty() && ! entry.containsAnyOf ("\r\n");
    }

    // For example, {"A", "", "B\nC"} is stored as just "A".
    juce::String joinList (const juce::StringArray& list)
    {
        juce::StringArray kept;
        for (const auto& entry : list)
            if (isStorableEntry (entry))
                kept.add (entry);
        return kept.joinIntoString ("\n");
    }

    // Every read-modify-write goes through the settings' process lock so that
    // two instances in different processes lose none of each other's entries.
    // A change that could not be saved is made again later: it owns what it uses.
    bool change (const juce::String& key, const std::function<void (juce::PropertiesFile&)>& fn)
    {
        const auto ok = zelk::settings::modify (fn);
        if (! ok)
            zelk::support::writeLogLine ("Presets: the settings file could not be saved after changing \"" + key + "\"");
        return ok;
    }

    // When edit returns false, setValue is skipped and the stored text stays exactly as it was.
    void changeList (const juce::String& key, const std::function<bool (juce::StringArray&)>& edit)
    {
        change (key, [key, edit] (juce::PropertiesFile& settings)
        {
            auto list = parseList (settings.getValue (key));
            if (edit (list))
                settings.setValue (key, joinList (list));
        });
    }

    // Appends the entry unless it is there, or removes every copy of it.
    void setInList (const juce::String& key, const juce::String& entry, bool in)
    {
        changeList (key, [entry, in] (juce::StringArray& list)
        {
            // All matching here is case-sensitive, so "F:Pad" and "F:pad" are separate entries.
            if (in)
                list.addIfNotAlreadyThere (entry, false);
            else
                list.removeString (entry, false);
            // Always writes back, even when nothing changed, which also drops any unstorable
            // entries already stored.
            return true;
        });
    }
}

juce::StringArray readList (const juce::String& key)
{
    // Other processes, and the other plug-in format, change the lists too.
    zelk::settings::reloadIfChanged();
    // When no settings object exists, every list reads as empty.
    if (auto* settings = zelk::settings::get())
        return parseList (settings->getValue (key));
    return {};
}

bool writeList (const juce::String& key, const juce::StringArray& list)
{
    // The text is joined once, outside the lock, and replaces the stored list whole.
    return change (key, [key, text = joinList (list)] (juce::PropertiesFile& settings) { settings.setValue (key, text); });
}

juce::String presetKey (bool user, const juce::String& name)
{
    // The prefix keeps a user preset and a factory preset that share a name apart.
    return (user ? "U:" : "F:") + name;
}

juce::StringArray favourites() { return readList ("favourites"); }
juce::StringArray recent() { return readList ("recentPresets"); }
juce::StringArray hidden() { return readList ("hiddenPresets"); }

void setFavourites (const juce::StringArray& entries)
{
    juce::StringArray kept;
    // Drops empty and repeated (case-sensitive) entries; joinList then also drops whitespace-only
    // entries and entries holding a line break.
    for (const auto& entry : entries)
        if (entry.isNotEmpty() && ! kept.contains (entry, false))
            kept.add (entry);

    writeList ("favourites", kept);
}

void setFavourite (const juce::String& key, bool favourite)
{
    // Only adding is checked, so removing works for any key that is stored.
    if (favourite && ! isStorableEntry (key))
        return;

    setInList ("favourites", key, favourite);
}

void pushRecent (bool user, const juce::String& name)
{
    const auto key = presetKey (user, name);
    if (! isStorableEntry (key))
        return;

    // Moves the key to the front: [F:A, U:B] after pushing U:B becomes [U:B, F:A]. Entries past
    // the cap drop off the end.
    changeList ("recentPresets", [key] (juce::StringArray& list)
    {
        list.removeString (key, false);
        list.insert (0, key);
        while (list.size() > kMaxRecentPresets)
            list.remove (list.size() - 1);
        return true;
    });
}

void setHidden (const juce::String& name, bool hide)
{
    // The hidden list holds plain names with no prefix, and only names the factory bank knows.
    if (name == "Init" || factoryIndex (name) < 0)
        return;

    setInList ("hiddenPresets", name, hide);
}

bool showHidden()
{
    zelk::settings::reloadIfChanged();
    // A missing flag, or no settings object, means hidden presets stay hidden.
    if (auto* settings = zelk::settings::get())
        return settings->getBoolValue ("showHiddenPresets", false);
    return false;
}

void setShowHidden (bool show)
{
    change ("showHiddenPresets", [show] (juce::PropertiesFile& settings) { settings.setValue ("showHiddenPresets", show); });
}

void replaceListKey (const juce::String& listKey, const juce::String& oldKey, const juce::String& newKey)
{
    changeList (listKey, [oldKey, newKey] (juce::StringArray& list)
    {
        const auto index = list.indexOf (oldKey, false);
        // Returning false skips the write when the old key is absent or unchanged. Only the first
        // match is renamed.
        if (index < 0 || newKey == oldKey)
            return false;

        // An empty or unstorable new key, or one already in the list, removes the old entry
        // instead of adding a duplicate. For example, [A, B] with A renamed to B becomes [B].
        if (isStorableEntry (newKey) && ! list.contains (newKey, false))
            list.set (index, newKey);
        else
            list.remove (index);
        return true;
    });
}
}
