// Another instance sharing the preset lists from a process of its own, as in a
// host that runs each plug-in in its own process. Arguments:
//   star KEY READY GO   opens a preset browser over the product's callbacks,
//                       makes the file READY, and once GO exists clicks the
//                       star of the row KEY
//   recent NAME         remembers the user preset NAME as loaded
//   hide NAME           hides the factory preset NAME
// Returns 0 when it did its work.
#include "StartFile.h"

#include "editor/PresetCallbacks.h"
#include "kit/PresetBrowser.h"
#include "presets/PresetLists.h"
#include "processor/QuarneProcessor.h"
#include "services/Settings.h"

#include <X11/Xlib.h>

namespace
{
    int star (const juce::String& key, const juce::File& ready, const juce::File& go)
    {
        QuarneProcessor processor;
        zelk::PresetBrowser browser (sotrand::ui::presetCallbacks (processor));

        if (! ready.create().wasOk() || ! quarne::test::waitForStartFile (go, std::chrono::milliseconds (2)))
            return 3;

        for (const auto* row : browser.visibleItems())
            if (row->key() == key)
            {
                const auto item = *row; // the star may refresh the rows
                browser.toggleFavourite (item);
                return 0;
            }
        return 4;
    }
}

int main (int argc, char** argv)
{
    // With no window manager JUCE may send requests that fail; Xlib's default
    // handler would end the process.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const juce::ScopedJuceInitialiser_GUI juce;
    int result = 2;

    if (args[0] == "star" && args.size() == 4)
    {
        result = star (args[1], juce::File (args[2]), juce::File (args[3]));
    }
    else if (args[0] == "recent" && args.size() == 2)
    {
        sotrand::presets::pushRecent (true, args[1]);
        result = 0;
    }
    else if (args[0] == "hide" && args.size() == 2)
    {
        sotrand::presets::setHidden (args[1], true);
        result = 0;
    }

    zelk::settings::release();
    return result;
}
