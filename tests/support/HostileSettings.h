#pragma once

#include <juce_core/juce_core.h>

#include "services/Settings.h"

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Settings files as another program, a mishap or someone meaning harm may
// leave them: each once stalled the first read of the settings, or grew it
// without end. Beside them, files that must still be read.
namespace quarne::test
{
    // A settings file of `count` values: "favourites" holding "U:Old", then
    // k1, k2 ... holding `valueBytes` letters each.
    inline std::string settingsWithValues (int count, size_t valueBytes = 1)
    {
        std::string text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n");
        text += "  <VALUE name=\"favourites\" val=\"U:Old\"/>\n";
        const std::string value (valueBytes, 'x');
        for (int i = 1; i < count; ++i)
            text += "  <VALUE name=\"k" + std::to_string (i) + "\" val=\"" + value + "\"/>\n";
        return text + "</PROPERTIES>\n";
    }

    // `values` values, each carrying `perValue` attributes besides its name
    // and text, every attribute's name new (prefix, then a count), as the
    // framework pools each new name.
    inline std::string settingsCrowdedWithAttributes (int values, int perValue, const std::string& prefix)
    {
        std::string text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n");
        int name = 0;
        for (int v = 0; v < values; ++v)
        {
            text += v == 0 ? "  <VALUE name=\"favourites\" val=\"U:Old\"" : "  <VALUE name=\"k" + std::to_string (v) + "\" val=\"1\"";
            for (int a = 0; a < perValue; ++a)
                text += " " + prefix + std::to_string (name++) + "=\"1\"";
            text += "/>\n";
        }
        return text + "</PROPERTIES>\n";
    }

    inline bool writeBytes (const juce::File& f, const std::string& bytes)
    {
        return f.replaceWithData (bytes.data(), bytes.size());
    }

    struct SettingsCase
    {
        const char* what;
        std::function<bool (const juce::File&)> make; // puts it at the settings file's path
        bool read;                                    // read as it is, or refused
        int values = 0;                               // the values read
    };

    // A regular file with more values than any other good case, its bytes
    // near the cap: the most that reading a good file may cost.
    inline SettingsCase plainSettingsNearTheCap()
    {
        return { "a plain file near the byte cap", [] (const juce::File& f) {
                     const auto text = settingsWithValues (900, 1000);
                     return (juce::int64) text.size() < zelk::settings::kMaxFileBytes && writeBytes (f, text);
                 }, true, 900 };
    }

    inline SettingsCase settingsPipe()
    {
        return { "a pipe", [] (const juce::File& f) {
                     return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0;
                 }, false };
    }

    // 4.4 MB, past the byte cap.
    inline SettingsCase settingsWithAttributesOnOneValue()
    {
        return { "400,000 attribute names on one value", [] (const juce::File& f) {
                     return writeBytes (f, settingsCrowdedWithAttributes (1, 400000, "a"));
                 }, false };
    }

    // Each value within the cap on attributes, the values within the cap on
    // elements; 2.9 MB.
    inline SettingsCase settingsWithAttributesOnEachValue()
    {
        return { "1,001 values of 252 attributes each", [] (const juce::File& f) {
                     return writeBytes (f, settingsCrowdedWithAttributes (1001, 252, "b"));
                 }, false };
    }

    // As above, within the byte cap too.
    inline SettingsCase settingsCrowdedWithinTheByteCap()
    {
        return { "350 values of 250 attributes each, within the byte cap", [] (const juce::File& f) {
                     const auto text = settingsCrowdedWithAttributes (350, 250, "c");
                     return (juce::int64) text.size() < zelk::settings::kMaxFileBytes && writeBytes (f, text);
                 }, false };
    }

    // Every case, the plain file near the cap first.
    inline std::vector<SettingsCase> settingsCases()
    {
        return {
            plainSettingsNearTheCap(),
            { "a link to a good file", [] (const juce::File& f) {
                  const auto target = f.getParentDirectory().getSiblingFile ("linked-settings.xml");
                  return writeBytes (target, settingsWithValues (3))
                      && ::symlink (target.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()) == 0;
              }, true, 3 },
            settingsPipe(),
            { "a link to /dev/zero", [] (const juce::File& f) {
                  return ::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()) == 0;
              }, false },
            { "a file past the byte cap", [] (const juce::File& f) {
                  const auto text = settingsWithValues (5, (size_t) zelk::settings::kMaxFileBytes);
                  return writeBytes (f, text);
              }, false },
            settingsWithAttributesOnOneValue(),
            settingsWithAttributesOnEachValue(),
            settingsCrowdedWithinTheByteCap(),
            { "one value of 300 attributes", [] (const juce::File& f) {
                  return writeBytes (f, settingsCrowdedWithAttributes (2, 300, "d"));
              }, false },
        };
    }

    // What is at the path itself, links not followed.
    inline mode_t entryType (const juce::File& f)
    {
        struct stat info;
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
    }
}
