#include "presets/UserPresets.h"

#include "presets/PresetLists.h"
#include "presets/PresetValues.h"
#include "presets/StoredNumber.h"
#include "services/BoundedFile.h"
#include "services/BoundedXml.h"
#include "services/ControlCharacters.h"
#include "services/Log.h"
#include "services/RecycleBin.h"
#include "services/Settings.h"
#include "services/SharedFiles.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <unordered_set>

namespace sotrand::presets
{
namespace
{
    // Room left in a file name for ".quarne" within the 255-byte limit of
    // common file systems, whatever the script of the name.
    constexpr int kMaxNameBytes = 200;

   #if JUCE_WINDOWS
    bool hasControl (const juce::String& s)
    {
        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
            if (zelk::support::isControlCharacter (*p))
                return true;
        return false;
    }
   #endif

    juce::String withoutControls (const juce::String& s)
    {
        juce::String out;
        out.preallocateBytes (s.getNumBytesAsUTF8());
        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
            if (! zelk::support::isControlCharacter (*p))
                out << juce::String::charToString (*p);
        return out;
    }

    juce::String limitBytes (const juce::String& s, int maxBytes)
    {
        if ((int) s.getNumBytesAsUTF8() <= maxBytes)
            return s;

        juce::String out;
        int bytes = 0;
        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
        {
            bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (*p);
            if (bytes > maxBytes)
                break;
            out << juce::String::charToString (*p);
        }
        return out;
    }

    // Windows opens a device for these names whatever extension follows, so
    // the part before the first dot decides.
    bool isReservedDeviceName (const juce::String& name)
    {
        static const juce::StringArray reserved {
            "CON", "PRN", "AUX", "NUL",
            "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
            "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
            juce::CharPointer_UTF8 ("COM\xc2\xb9"), juce::CharPointer_UTF8 ("COM\xc2\xb2"), juce::CharPointer_UTF8 ("COM\xc2\xb3"),
            juce::CharPointer_UTF8 ("LPT\xc2\xb9"), juce::CharPointer_UTF8 ("LPT\xc2\xb2"), juce::CharPointer_UTF8 ("LPT\xc2\xb3")
        };
        const auto base = name.upToFirstOccurrenceOf (".", false, false).trimEnd();
        return reserved.contains (base, true);
    }

    bool hasPresetExtension (const juce::File& file)
    {
        return file.getFileExtension().equalsIgnoreCase (kPresetExtension);
    }

    // Only text that reads wholly as a number becomes a value.
    bool isStorableValue (const juce::var& v)
    {
        return v.isDouble() || v.isInt() || v.isInt64() || v.isBool() || v.isString();
    }

    juce::String userKey (const juce::String& name) { return presetKey (true, name); }

    // File names are bytes. JUCE keeps bytes that are no UTF-8 text in its
    // strings but reads them as other characters, so such a file would be
    // listed under one name and looked for under another.
    bool isUtf8Text (const char* bytes, size_t size)
    {
        if (! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
            return false;

        // Over-long forms pass that test but read back as other bytes.
        const juce::String decoded (juce::String::fromUTF8 (bytes, (int) size).toUTF32());
        return decoded.getNumBytesAsUTF8() == size && std::memcmp (decoded.toRawUTF8(), bytes, size) == 0;
    }

    // The preset file of a name when it is there.
    juce::File existingPresetFile (const juce::String& name)
    {
        const auto file = fileForName (name);
        return file.existsAsFile() && isUserPresetFile (file) ? file : juce::File();
    }

    // An empty category reads and is written as "User".
    juce::String categoryOrUser (const juce::String& text)
    {
        const auto category = text.trim();
        return category.isEmpty() ? juce::String ("User") : category;
    }

    void dropListKeys (const juce::String& name)
    {
        replaceListKey ("favourites", userKey (name), {});
        replaceListKey ("recentPresets", userKey (name), {});
    }

    // Long enough for any other instance's rename, edit, save or delete.
    constexpr int kPresetLockWaitMs = 5000;

    // Threads of this copy queue here rather than poll the lock file together.
    std::mutex& presetFilesMutex()
    {
        static std::mutex m;
        return m;
    }

    // Beside the preset folder, as the log's lock lies beside its folder: it
    // is never listed with the presets, needs no preset folder yet, and
    // stays the same file when the folder is removed.
    juce::File presetsLockFile()
    {
        const auto folder = presetFolder().getParentDirectory();
        zelk::support::makeFolder (folder);
        return folder.getChildFile (".presets.lock");
    }

    // Held across each read-modify-write of the preset files (rename, edit,
    // save, delete), so that instances in this process or in others that
    // act on one preset at one moment take turns. Never held across a
    // dialog: each operation reads the file again inside it.
    class PresetFilesLock
    {
    public:
        PresetFilesLock() : guard (presetFilesMutex()), lock (presetsLockFile(), kPresetLockWaitMs)
        {
            // Past the wait it goes on as it did before there was a lock: a
            // hung instance must not keep the user from saving, and a rename
            // never replaces another preset even then.
            if (! lock.isLocked())
                zelk::support::writeLogLine ("Presets: the presets lock could not be taken; going on without it");
        }

    private:
        const std::lock_guard<std::mutex> guard;
        const zelk::support::ScopedFileLock lock;
    };
}

juce::File presetFolder()
{
    return zelk::settings::folder().getChildFile ("Presets");
}

bool isPresetFileName (const juce::String& name)
{
    // What would leave the folder, or what no file system names.
    if (name.isEmpty() || name == "." || name == ".." || name.containsChar ('/')
        || (name + kPresetExtension).getNumBytesAsUTF8() > 255)
        return false;

   #if JUCE_WINDOWS
    // Separators, drive letters, characters and devices Windows refuses or
    // reads otherwise, and the trailing dots and spaces it drops.
    if (name.containsAnyOf ("\\:*?\"<>|") || hasControl (name) || isReservedDeviceName (name)
        || name.endsWithChar ('.') || name.endsWithChar (' '))
        return false;
   #endif

    return true;
}

juce::File fileForName (const juce::String& name)
{
    if (! isPresetFileName (name))
        return {};

    const auto folder = presetFolder();
    const auto file = childFile (folder, name + kPresetExtension);
    if (file.getParentDirectory() != folder)
        return {};

    if (! file.exists() && folder.isDirectory())
    {
        // A listed file whose extension differs only in case is the same preset.
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (hasPresetExtension (f) && f.getFileNameWithoutExtension() == name)
                return f;
    }

    return file;
}

juce::File childFile (const juce::File& folder, const juce::String& fileName)
{
    // The "./" keeps a leading "~" from being read as a home folder.
    return folder.getChildFile ("./" + fileName);
}

juce::File withPresetExtension (const juce::File& chosen)
{
    if (chosen == juce::File() || hasPresetExtension (chosen))
        return chosen;
    return childFile (chosen.getParentDirectory(), chosen.getFileNameWithoutExtension() + kPresetExtension);
}

bool presetFolderUnreadable()
{
    // Anything there counts, a link that cannot be followed (to itself, or
    // to nowhere) included.
    const std::filesystem::path folder (presetFolder().getFullPathName().toStdString());
    std::error_code error;
    if (! std::filesystem::exists (std::filesystem::symlink_status (folder, error)))
        return false;

    std::filesystem::directory_iterator it (folder, error);
    return static_cast<bool> (error);
}

juce::String safeFileName (const juce::String& text)
{
    auto s = withoutControls (text).trim();
    s = juce::File::createLegalFileName (s).trim();
    s = limitBytes (s, kMaxNameBytes).trim();

    while (s.isNotEmpty() && s.endsWithChar ('.'))
        s = s.dropLastCharacters (1).trimEnd();

    return isReservedDeviceName (s) ? juce::String() : s;
}

bool isUserPresetFile (const juce::File& file)
{
    // File equality follows the file system: exact on Linux, ignoring case
    // where the file system does.
    return file != juce::File() && hasPresetExtension (file) && file.getParentDirectory() == presetFolder();
}

bool naturalCompare (const juce::File& a, const juce::File& b)
{
    return a.getFileName().compareNatural (b.getFileName(), false) < 0;
}

juce::Array<juce::File> userPresetFiles()
{
    juce::Array<juce::File> files;
    const auto folder = presetFolder();
    if (! folder.isDirectory())
        return files;

    // The extension is matched here, ignoring case, because the wildcard
    // match is case-sensitive on some systems. The directory read tells files
    // from folders without asking the file system about each entry, and the
    // names are sorted as they are: the browser lists the folder on every
    // refresh.
    std::vector<juce::String> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it (folder.getFullPathName().toStdString(), error), end;
         ! error && it != end; it.increment (error))
    {
        // A name the other operations would refuse or misread is not
        // listed, so that every listed file loads.
        const auto bytes = it->path().filename().u8string();
        const auto* raw = reinterpret_cast<const char*> (bytes.c_str());
        if (! isUtf8Text (raw, bytes.size()))
            continue;

        auto name = juce::String::fromUTF8 (raw, (int) bytes.size());
        std::error_code typeError;
        if (name.endsWithIgnoreCase (kPresetExtension)
            && isPresetFileName (name.dropLastCharacters ((int) std::strlen (kPresetExtension)))
            && it->is_regular_file (typeError))
            names.push_back (std::move (name));
    }

    std::stable_sort (names.begin(), names.end(),
                      [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false) < 0; });

    files.ensureStorageAllocated ((int) names.size());
    for (const auto& name : names)
        files.add (childFile (folder, name));
    return files;
}

bool isMetaKey (const juce::String& attributeName)
{
    return attributeName == "presetName" || attributeName == "presetCategory"
        || attributeName == "presetTags" || attributeName == "presetDescription";
}

juce::StringArray parseTags (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",;", "\"");

    // A file may hold thousands of tags: repeats are found by hash.
    juce::StringArray tags;
    std::unordered_set<juce::String> kept;
    for (auto token : tokens)
    {
        // All leading "#" in one step: one at a time copies the rest each time.
        token = token.trim().trimCharactersAtStart ("#").trim().toLowerCase();

        if (token.isNotEmpty() && kept.insert (token).second)
            tags.add (token);
    }
    return tags;
}

namespace
{
    // A name beside the file that does not look like a preset: other
    // instances list the folder while we write, and a crash must leave no
    // stray preset.
    juce::File temporarySibling (const juce::File& file)
    {
        return file.getSiblingFile (".quarne-" + juce::String::toHexString (juce::Random().nextInt64()) + ".tmp")
                   .getNonexistentSibling (false);
    }

    bool writeTo (const juce::File& temp, const juce::XmlElement& root)
    {
        juce::FileOutputStream out (temp);
        if (! out.openedOk())
            return false;

        root.writeTo (out, juce::XmlElement::TextFormat());
        out.flush();
        return ! out.getStatus().failed();
    }

    // Writes through a temporary file that then replaces the target, so that
    // a failed write leaves the old file whole.
    bool writeElement (const juce::File& file, const juce::XmlElement& root)
    {
        // Replacing a file moves over it, which would also remove an empty
        // folder.
        if (file == juce::File() || file.isDirectory())
            return false;

        juce::TemporaryFile temp (file, temporarySibling (file));
        return writeTo (temp.getFile(), root) && temp.overwriteTargetFileWithTemporary();
    }

    // Moves a preset file to its new name and, when given, the element with
    // the new stored name into it, as one step. Nothing is ever replaced,
    // not even a file that appears under the new name meanwhile; whatever
    // fails, the old file stays whole under its old name.
    bool moveRenamed (const juce::File& oldFile, const juce::File& newFile, const juce::XmlElement* renamed)
    {
        const auto move = [] (const juce::File& from, const juce::File& to)
        {
            return zelk::support::moveWithoutReplacing (from, to) == zelk::support::MoveResult::moved;
        };

        if (renamed == nullptr)
            return move (oldFile, newFile);

        // Where names ignore case, a change of case only is the same file:
        // it moves, then takes the element, and moves back when it cannot.
        if (newFile == oldFile)
        {
            if (! move (oldFile, newFile))
                return false;
            if (writeElement (newFile, *renamed))
                return true;
            move (newFile, oldFile);
            return false;
        }

        // The new file comes whole under its new name, only where no file
        // is; then the old one goes, and when it cannot, so does the new.
        juce::TemporaryFile temp (newFile, temporarySibling (newFile));
        if (! writeTo (temp.getFile(), *renamed) || ! move (temp.getFile(), newFile))
            return false;

        // Removing fails when the file is no longer there: then another
        // rename or delete took the preset meanwhile.
        std::error_code error;
        if (! std::filesystem::remove (zelk::support::pathOf (oldFile), error))
        {
            std::filesystem::remove (zelk::support::pathOf (newFile), error);
            return false;
        }
        return true;
    }

    bool writePreset (const juce::File& file, const Preset& preset)
    {
        juce::XmlElement root ("QUARNEPRESET");

        for (const auto& entry : preset.values)
        {
            const auto id = entry.name.toString();
            if (isGlobalParameter (id) || isMetaKey (id) || ! juce::XmlElement::isValidXmlName (id)
                || ! isStorableValue (entry.value))
                continue;

            const auto value = (double) entry.value;
            if (std::isfinite (value))
                root.setAttribute (entry.name, value);
        }

        root.setAttribute ("presetName", preset.name.trim());
        root.setAttribute ("presetCategory", categoryOrUser (preset.meta.category));
        root.setAttribute ("presetTags", preset.meta.tags.joinIntoString (", "));
        root.setAttribute ("presetDescription", preset.meta.description.trim());

        return writeElement (file, root);
    }
}

bool writePresetFile (const juce::File& file, const Preset& preset)
{
    // A file chosen elsewhere is no preset of the folder's.
    std::optional<PresetFilesLock> lock;
    if (isUserPresetFile (file))
        lock.emplace();
    return writePreset (file, preset);
}

namespace
{
    // The element of a preset file, read within the size cap; null when the
    // file holds no preset.
    std::unique_ptr<juce::XmlElement> readPresetElement (const juce::File& file)
    {
        // A file chosen from anywhere may be a pipe, which would block the
        // reader, or a device that never ends: only regular files are read,
        // and no further than the cap, in case the file grows meanwhile.
        const auto read = zelk::support::readBoundedFile (file, kMaxPresetFileBytes);
        if (! read.wasRead())
            return {};

        // An element crowded with attributes is no preset of ours: it is
        // refused before the parser would stall on it.
        const auto& bytes = read.bytes;
        auto xml = zelk::support::parseBoundedXml (bytes.getData(), bytes.getSize(), nullptr,
                                                   { .attributes = zelk::support::kMaxXmlAttributes });
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("QUARNEPRESET"))
            return {};

        return xml;
    }

    Preset presetFrom (const juce::XmlElement& xml, const juce::File& file)
    {
        Preset preset;
        preset.name = xml.hasAttribute ("presetName") ? xml.getStringAttribute ("presetName")
                                                       : file.getFileNameWithoutExtension();

        preset.meta.category = categoryOrUser (xml.getStringAttribute ("presetCategory"));
        preset.meta.tags = parseTags (xml.getStringAttribute ("presetTags"));
        preset.meta.description = xml.getStringAttribute ("presetDescription").trim();

        // Each look-up by index walks the list from its start: the count is
        // taken once, and the cap on attributes bounds the walk.
        const auto count = xml.getNumAttributes();
        for (int i = 0; i < count; ++i)
        {
            const auto name = xml.getAttributeName (i);
            if (isMetaKey (name))
                continue;

            if (const auto number = decimalText (xml.getAttributeValue (i)))
                preset.values.set (juce::Identifier (name), *number);
        }

        return preset;
    }
}

std::optional<Preset> readPresetFile (const juce::File& file)
{
    const auto xml = readPresetElement (file);
    if (xml == nullptr)
        return std::nullopt;
    return presetFrom (*xml, file);
}

SaveResult savePreset (const Preset& preset, bool overwrite, juce::String& savedName)
{
    const auto name = safeFileName (preset.name);
    if (name.isEmpty())
        return noLegalName;

    // Another instance saving under the same name at the same moment finds
    // this one's file, and is asked whether to replace it.
    const PresetFilesLock lock;

    const auto folder = presetFolder();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return writeFailed;

    const auto file = fileForName (name);
    if (file == juce::File())
        return noLegalName;

    // A folder in the way can never be overwritten.
    if (file.isDirectory())
        return writeFailed;

    if (file.exists() && ! overwrite)
        return exists;

    auto copy = preset;
    copy.name = name;
    if (! writePreset (file, copy))
        return writeFailed;

    savedName = name;
    return saved;
}

SaveResult resavePreset (const juce::String& name, const juce::NamedValueSet& values)
{
    const PresetFilesLock lock;

    const auto file = fileForName (name);
    const auto stored = readPresetFile (file);
    if (! stored)
        return noLegalName;

    return writePreset (file, { name, stored->meta, values }) ? saved : writeFailed;
}

juce::String renamePreset (const juce::String& oldName, const juce::String& newText)
{
    const auto newName = safeFileName (newText);
    if (newName.isEmpty())
        return {};

    const PresetFilesLock lock;

    const auto oldFile = existingPresetFile (oldName);
    const auto newFile = fileForName (newName);
    if (oldFile == juce::File() || newFile == juce::File() || isPresetNameTaken (oldName, newName))
        return {};

    auto xml = readPresetElement (oldFile);
    if (xml == nullptr)
        return {};

    // Only a stored name that differs is written: the file keeps everything
    // else as it is, also what this version does not know. Without a stored
    // name the file name is the name, and moving the file is the rename.
    const bool rewrite = xml->hasAttribute ("presetName") && xml->getStringAttribute ("presetName") != newName;
    if (rewrite)
        xml->setAttribute ("presetName", newName);

    if (oldFile.getFullPathName() == newFile.getFullPathName())
    {
        if (rewrite && ! writeElement (oldFile, *xml))
            return {};
    }
    else if (! moveRenamed (oldFile, newFile, rewrite ? xml.get() : nullptr))
    {
        // Also when another preset took the name meanwhile: it is the same
        // refusal as when it was there before.
        return {};
    }

    replaceListKey ("favourites", userKey (oldName), userKey (newName));
    replaceListKey ("recentPresets", userKey (oldName), userKey (newName));
    return newName;
}

bool isPresetNameTaken (const juce::String& oldName, const juce::String& newText)
{
    // Exact file comparison: where names are case-sensitive, "lead" is
    // another preset than "Lead" and must not be replaced.
    const auto newFile = fileForName (safeFileName (newText));
    return newFile != juce::File() && newFile.exists() && newFile != fileForName (oldName);
}

DeleteResult deletePreset (const juce::String& name)
{
    const PresetFilesLock lock;
    const auto file = existingPresetFile (name);
    if (file == juce::File())
        return DeleteResult::failed;

    if (! zelk::support::moveToRecycleBin (file))
        return DeleteResult::noRecycleBin;

    dropListKeys (name);
    return DeleteResult::deleted;
}

bool deletePresetForGood (const juce::String& name)
{
    const PresetFilesLock lock;
    const auto file = existingPresetFile (name);
    if (file == juce::File() || ! file.deleteFile())
        return false;

    dropListKeys (name);
    return true;
}

bool updatePresetMeta (const juce::String& name, const PresetMeta& meta)
{
    const PresetFilesLock lock;
    const auto file = existingPresetFile (name);
    auto xml = readPresetElement (file);
    if (xml == nullptr)
        return false;

    // Each key is compared as it reads, and written only when it changes:
    // every other attribute stays as the file has it, in its place.
    const auto stored = presetFrom (*xml, file).meta;
    const auto category = categoryOrUser (meta.category);
    const auto tags = parseTags (meta.tags.joinIntoString (","));
    const auto description = meta.description.trim();

    bool changed = false;
    const auto update = [&] (const char* key, const juce::String& text, bool differs)
    {
        if (differs)
            xml->setAttribute (key, text);
        changed = changed || differs;
    };
    update ("presetCategory", category, category != stored.category);
    update ("presetTags", tags.joinIntoString (", "), tags != stored.tags);
    update ("presetDescription", description, description != stored.description);

    return ! changed || writeElement (file, *xml);
}
}
