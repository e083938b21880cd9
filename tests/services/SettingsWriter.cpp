// Appends numbered entries to "favourites" one change at a time, as another
// process sharing the settings file would. Arguments: tag, count.
#include "services/Settings.h"

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    const juce::String tag (argv[1]);
    const int count = juce::String (argv[2]).getIntValue();

    for (int i = 0; i < count; ++i)
    {
        zelk::settings::modify ([&] (juce::PropertiesFile& f) {
            auto list = juce::StringArray::fromLines (f.getValue ("favourites"));
            list.removeEmptyStrings();
            list.add (tag + "-" + juce::String (i));
            f.setValue ("favourites", list.joinIntoString ("\n"));
        });
    }

    zelk::settings::release();
    return 0;
}
