#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Support texts: the system report copied for a support request, and log
// lines about an instance's life.
namespace zelk::support
{
    // Six lines: version and format, host, OS, CPU and memory, audio, layout.
    // Message thread.
    juce::StringArray systemReport (const juce::AudioProcessor& processor, int build);

    // Where the settings and the log are, with the user's folders shortened.
    juce::StringArray pathLines();

    // Replaces the application-data, documents or home folder that holds the
    // path by a token; a path in none of them gives only its last name, so no
    // other folder names (a user name among them) leave the machine.
    juce::String shortenPath (const juce::String& path);

    // The plug-in format's name. The undefined wrapper type is the CLAP
    // build's (its wrapper is not JUCE's): it gives the name set with
    // setFormatName, "CLAP" unless set otherwise.
    juce::String formatName (juce::AudioProcessor::WrapperType type);

    // Lets a wrapper that is not JUCE's name its format; call before the
    // first instance is made.
    void setFormatName (const juce::String& name);

    // Log lines: the instance's start (format and version), and the sample
    // rate and block size whenever they change (call from prepareToPlay).
    void logInstanceStart (const juce::AudioProcessor& processor);
    void logPrepare (double sampleRate, int blockSize);
}
