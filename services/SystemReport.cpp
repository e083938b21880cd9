/*
 * Builds the text lines that describe an instance, its host, the machine, the audio setup and the
 * settings and log paths, and writes start and audio-setup lines to the log. The format name for
 * the framework's undefined wrapper type is held in process-wide state. setFormatName changes it
 * and formatName reads it, both under one mutex. Paths are shortened to a placeholder for a known
 * user folder, or to their last name, before they are shown.
 */
#include "services/SystemReport.h"

#include "services/Log.h"
#include "services/Settings.h"

#include <locale>
#include <mutex>
#include <sstream>

namespace zelk::support
{
    namespace
    {
        const char* const kProduct = "QUARNE";
        const char* const kVersion = "1.0.2";

        std::mutex& formatMutex()
        {
            static std::mutex m;
            return m;
        }

        juce::String& undefinedFormatName()
        {
            // Starts as "CLAP" and is read or written only while formatMutex is held.
            static juce::String name ("CLAP");
            return name;
        }

        // "Nov 16 2026"; the compiler pads single-digit days with a space.
        juce::String buildDate()
        {
            return juce::String (__DATE__).replace ("  ", " ");
        }

        // The stream's default form: up to six significant digits, no forced decimals.
        juce::String plainNumber (double value)
        {
            std::ostringstream out;
            // The classic locale keeps a dot as the decimal mark and adds no digit grouping,
            // whatever locale the host set globally, so 44100 prints as "44100".
            out.imbue (std::locale::classic());
            out << value;
            return out.str();
        }

        bool isPathSeparator (juce::juce_wchar c) { return c == '/' || c == '\\'; }

        juce::String withoutTrailingSeparator (juce::String path)
        {
            // Keeps at least one character, so a root "/" stays as it is.
            while (path.length() > 1 && isPathSeparator (path.getLastCharacter()))
                path = path.dropLastCharacters (1);
            return path;
        }

        // The path is the folder itself or lies inside it: "Al" is no folder of "Alice".
        bool liesIn (const juce::String& path, const juce::String& folder)
        {
            // Matching ignores case, and the character just past the folder must end the path or
            // be a separator. With folder "C:\Users\Al", "C:\Users\Alice\x" fails because that
            // character is "i".
            if (! path.startsWithIgnoreCase (folder))
                return false;

            return path.length() == folder.length() || isPathSeparator (path[folder.length()]);
        }

        juce::String lastName (const juce::String& path)
        {
            const auto trimmed = withoutTrailingSeparator (path);
            // Takes the later of the two separators, so "C:\Data\Logs\" gives "Logs". With no
            // separator, cut is -1 and the whole trimmed path comes back.
            const auto cut = juce::jmax (trimmed.lastIndexOfChar ('/'), trimmed.lastIndexOfChar ('\\'));
            return trimmed.substring (cut + 1);
        }

        juce::String channelCount (const juce::AudioProcessor& p, bool input)
        {
            auto* bus = p.getBus (input, 0);
            return juce::String (bus != nullptr ? bus->getNumberOfChannels() : 0);
        }

        std::mutex& prepareMutex()
        {
            static std::mutex m;
            return m;
        }
    }

    juce::String formatName (juce::AudioProcessor::WrapperType type)
    {
        using P = juce::AudioProcessor;

        switch (type)
        {
            case P::wrapperType_Undefined:
            {
                const std::lock_guard<std::mutex> guard (formatMutex());
                // The name is copied into the return value before the guard releases the lock.
                return undefinedFormatName();
            }
            case P::wrapperType_VST:         return "VST";
            case P::wrapperType_VST3:        return "VST3";
            case P::wrapperType_AudioUnit:   return "AU";
            case P::wrapperType_AudioUnitv3: return "AUv3";
            case P::wrapperType_AAX:         return "AAX";
            case P::wrapperType_Standalone:  return "Standalone";
            case P::wrapperType_Unity:       return "Unity";
            case P::wrapperType_LV2:         return "LV2";
            default:                         return {};
        }
    }

    void setFormatName (const juce::String& name)
    {
        const std::lock_guard<std::mutex> guard (formatMutex());
        undefinedFormatName() = name;
    }

    juce::StringArray systemReport (const juce::AudioProcessor& p, int build)
    {
        juce::StringArray lines;

        lines.add (juce::String (kProduct) + " " + kVersion + " (build " + juce::String (build) + ", "
                   + formatName (p.wrapperType) + ", " + (sizeof (void*) == 8 ? "64-bit" : "32-bit")
                   + ", built " + buildDate() + ")");

        lines.add ("Host: " + juce::String (juce::PluginHostType().getHostDescription()));
        lines.add ("OS: " + juce::SystemStats::getOperatingSystemName() + " 64-bit");

        // Memory is megabytes divided by 1024, shown with one decimal, so 16384 MB shows as "16.0
        // GB".
        lines.add ("CPU: " + juce::SystemStats::getCpuModel().trim() + ", "
                   + juce::String (juce::SystemStats::getNumPhysicalCpus()) + " cores / "
                   + juce::String (juce::SystemStats::getNumCpus()) + " threads"
                   + (juce::SystemStats::hasAVX2() ? ", AVX2" : "") + "; RAM "
                   + juce::String (juce::SystemStats::getMemorySizeInMegabytes() / 1024.0, 1) + " GB");

        const auto rate = p.getSampleRate();
        const auto latency = p.getLatencySamples();
        juce::String audio ("Audio: ");
        audio << (rate > 0 ? plainNumber (rate) + " Hz" : juce::String ("not playing"))
              << ", buffer " << p.getBlockSize() << ", latency " << latency << " samples";
        // Only a positive rate turns the latency into milliseconds, so no division by zero
        // happens: 512 samples at 48000 Hz gives 512 * 1000 / 48000, shown as "10.67".
        if (rate > 0)
            audio << " (" << juce::String (latency * 1000.0 / rate, 2) << " ms)";
        if (p.isNonRealtime())
            audio << ", offline render";
        lines.add (audio);

        auto* sidechain = p.getBus (true, 1);
        // The sidechain is the second input bus. It shows as on only when that bus exists and its
        // current layout has at least one channel.
        const bool sidechainOn = sidechain != nullptr && sidechain->getCurrentLayout().size() > 0;
        lines.add ("Layout: " + channelCount (p, true) + " in / " + channelCount (p, false) + " out, sidechain "
                   + (sidechainOn ? "on" : "off"));

        return lines;
    }

    juce::String shortenPath (const juce::String& path)
    {
        struct Folder { juce::File::SpecialLocationType type; const char* token; };
        static const Folder folders[] = {
            { juce::File::userApplicationDataDirectory, "%APPDATA%" },
            { juce::File::userDocumentsDirectory, "%USERPROFILE%\\Documents" },
            { juce::File::userHomeDirectory, "%USERPROFILE%" },
        };

        // Tried in order, and the first match wins, so the documents folder, which can lie inside
        // the home folder, is checked before it.
        for (const auto& f : folders)
        {
            // The trailing separator is dropped so that the token joins straight onto the rest of
            // the path, which keeps its own leading separator.
            const auto folder = withoutTrailingSeparator (juce::File::getSpecialLocation (f.type).getFullPathName());

            if (folder.isNotEmpty() && liesIn (path, folder))
                return f.token + path.substring (folder.length());
        }

        // Outside all three folders, only the last name of the path is shown.
        return lastName (path);
    }

    juce::StringArray pathLines()
    {
        return { "Settings: " + shortenPath (settings::folder().getFullPathName()),
                 "Log: " + shortenPath (logFile().getFullPathName()) };
    }

    void logInstanceStart (const juce::AudioProcessor& p)
    {
        writeLogLine (juce::String (kProduct) + " " + kVersion + " " + formatName (p.wrapperType)
                      + " instance started in " + juce::PluginHostType().getHostDescription());
    }

    void logPrepare (double sampleRate, int blockSize)
    {
        // Shared by every instance in the process. A line is written only when the pair differs
        // from the last one any instance logged, so repeated prepares with the same setup write
        // nothing.
        static double lastRate = 0;
        static int lastBlock = 0;

        {
            // Compare and update under one lock, so two threads cannot both see the old pair and
            // log twice. The log write itself runs after the lock is released.
            const std::lock_guard<std::mutex> guard (prepareMutex());
            if (sampleRate == lastRate && blockSize == lastBlock)
                return;
            lastRate = sampleRate;
            lastBlock = blockSize;
        }

        writeLogLine ("Audio: " + plainNumber (sampleRate) + " Hz, block " + juce::String (blockSize));
    }
}
