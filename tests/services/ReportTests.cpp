/*
 * Checks the support report against a stub processor: the six-line system report, the plug-in
 * format names, the shortening of user folders in paths, and the start and audio-setting lines
 * written to the log. Each report line is matched by prefix or whole text, so a change of wording
 * in the report breaks these tests.
 */
#include "ScratchHome.h"
#include "StubProcessor.h"

#include "services/Log.h"
#include "services/Settings.h"
#include "services/SystemReport.h"

#include <gtest/gtest.h>

using namespace zelk::support;
using namespace servicestest;

namespace
{
    using quarne::test::StubProcessor;

    juce::String sep() { return juce::File::getSeparatorString(); }
}

TEST (Report, HasSixLinesNamingVersionBuildAndFormat)
{
    StubProcessor p;
    // The second argument is the build number, which appears as "build 41" in the first line.
    const auto lines = systemReport (p, 41);

    ASSERT_EQ (lines.size(), 6);
    EXPECT_TRUE (lines[0].startsWith ("QUARNE 1.0.2 (build 41, CLAP, 64-bit, built ")) << lines[0];
    // A double space would show an empty field left in the version line.
    EXPECT_FALSE (lines[0].contains ("  "));
    EXPECT_TRUE (lines[1].startsWith ("Host: "));
    EXPECT_TRUE (lines[2].startsWith ("OS: ") && lines[2].endsWith (" 64-bit"));
    EXPECT_TRUE (lines[3].startsWith ("CPU: ") && lines[3].contains (" cores / ") && lines[3].endsWith (" GB"));
    // The RAM figure, taken between "RAM " and the next space, must end in a dot and one digit.
    EXPECT_TRUE (lines[3].fromLastOccurrenceOf ("RAM ", false, false).upToFirstOccurrenceOf (" ", false, false)
                     .matchesWildcard ("*.?", false));
}

TEST (Report, AudioAndLayoutLinesFollowThePreparedState)
{
    StubProcessor p;
    // An unprepared stub has no rate, so the line says "not playing" and gives no milliseconds.
    EXPECT_EQ (systemReport (p, 41)[4], "Audio: not playing, buffer 0, latency 0 samples");
    EXPECT_EQ (systemReport (p, 41)[5], "Layout: 2 in / 2 out, sidechain off");

    p.setRateAndBufferSizeDetails (48000.0, 512);
    // Milliseconds come from latency samples divided by the rate times 1000: 0 / 48000 gives 0.00.
    EXPECT_EQ (systemReport (p, 41)[4], "Audio: 48000 Hz, buffer 512, latency 0 samples (0.00 ms)");

    p.setRateAndBufferSizeDetails (44100.0, 64);
    p.setLatencySamples (441);
    p.setNonRealtime (true);
    // 441 / 44100 * 1000 gives 10.00 ms, and a non-realtime processor adds "offline render".
    EXPECT_EQ (systemReport (p, 41)[4], "Audio: 44100 Hz, buffer 64, latency 441 samples (10.00 ms), offline render");

    // The second input bus is the sidechain, so enabling it turns the layout line to "on".
    ASSERT_TRUE (p.getBus (true, 1)->enable());
    EXPECT_EQ (systemReport (p, 41)[5], "Layout: 2 in / 2 out, sidechain on");
}

TEST (Report, FormatNamesFollowTheWrapper)
{
    using P = juce::AudioProcessor;
    // An undefined wrapper takes the set format name, CLAP by default; a value outside the enum
    // gives an empty name.
    const std::pair<P::WrapperType, const char*> cases[] = {
        { P::wrapperType_VST, "VST" },       { P::wrapperType_VST3, "VST3" },
        { P::wrapperType_AudioUnit, "AU" },  { P::wrapperType_AudioUnitv3, "AUv3" },
        { P::wrapperType_AAX, "AAX" },       { P::wrapperType_Standalone, "Standalone" },
        { P::wrapperType_Unity, "Unity" },   { P::wrapperType_LV2, "LV2" },
        { P::wrapperType_Undefined, "CLAP" }, { (P::WrapperType) 99, "" },
    };

    for (const auto& [type, name] : cases)
        EXPECT_EQ (formatName (type), name) << (int) type;

    // Only the undefined wrapper follows the set name; the name is put back to CLAP because later
    // tests expect it.
    setFormatName ("Other");
    EXPECT_EQ (formatName (P::wrapperType_Undefined), "Other");
    EXPECT_EQ (formatName (P::wrapperType_VST3), "VST3");
    setFormatName ("CLAP");
}

TEST (Report, PathsAreShortenedToWholeUserFolders)
{
    const auto home = scratchHome().getFullPathName();
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();

    // A folder is replaced only when the path matches it as whole folders, ignoring case; any
    // other path keeps just its last component, with a trailing separator dropped.
    const std::pair<juce::String, juce::String> cases[] = {
        { appData + sep() + "Zelk DSP", "%APPDATA%" + sep() + "Zelk DSP" },
        { home + sep() + "Zelk DSP" + sep() + "QUARNE", "%USERPROFILE%" + sep() + "Zelk DSP" + sep() + "QUARNE" },
        { home.toUpperCase() + sep() + "x.log", "%USERPROFILE%" + sep() + "x.log" }, // case is ignored
        { home, "%USERPROFILE%" },
        { home + "X" + sep() + "quarne.log", "quarne.log" },   // a sibling folder sharing the prefix
        { "D:\\Audio\\Logs\\quarne.log", "quarne.log" },       // another drive
        { "/mnt/alice/logs/", "logs" },
    };

    for (const auto& [path, shortened] : cases)
        EXPECT_EQ (shortenPath (path), shortened) << path;
}

TEST (Report, PathLinesNameSettingsAndLogWithoutTheUsersFolders)
{
    const auto lines = pathLines();
    ASSERT_EQ (lines.size(), 2);

    const juce::String base = "%USERPROFILE%" + sep() + "Zelk DSP" + sep() + "QUARNE";
    EXPECT_EQ (lines[0], "Settings: " + base);
    EXPECT_EQ (lines[1], "Log: " + base + sep() + "logs" + sep() + "quarne.log");

    // The scratch home's folder name stands for the user's name.
    const auto userName = scratchHome().getFileName();
    StubProcessor p;
    EXPECT_FALSE (lines.joinIntoString ("\n").contains (userName));
    EXPECT_FALSE (systemReport (p, 41).joinIntoString ("\n").contains (userName));
}

TEST (Report, StartAndChangedAudioSettingsAreLogged)
{
    // The install is made fresh so that the log holds only this test's lines, and again at the end
    // so that the next test starts clean.
    freshInstall();
    StubProcessor p;
    logInstanceStart (p);
    logPrepare (48000.0, 512);
    logPrepare (48000.0, 512); // unchanged: not repeated
    logPrepare (44100.0, 512);

    juce::StringArray lines;
    // trimEnd drops the final newline, so no empty line is counted.
    lines.addLines (logFile().loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 3);
    EXPECT_TRUE (lines[0].endsWith ("QUARNE 1.0.2 CLAP instance started in " + juce::String (juce::PluginHostType().getHostDescription())));
    EXPECT_TRUE (lines[1].endsWith ("Audio: 48000 Hz, block 512"));
    EXPECT_TRUE (lines[2].endsWith ("Audio: 44100 Hz, block 512"));
    freshInstall();
}
