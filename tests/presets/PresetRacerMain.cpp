// Another process acting on the user presets: see PresetRacer.h.
#include "PresetRacer.h"

#include "services/Settings.h"

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    const auto result = presets_test::runPresetRacer (args);
    zelk::settings::release();
    return result;
}
