#pragma once

#include <juce_core/juce_core.h>

// Moving a file into the user's recycle bin, so that the desktop can put it
// back where it was.
namespace zelk::support
{
    // True when the file now lies in the recycle bin. False when no move was
    // possible (no bin can be made or written, or it lies on another file
    // system): the file then stays where it was, and nothing is left behind
    // in the bin.
    //
    // On Linux this is the desktop's own trash: $XDG_DATA_HOME/Trash (by
    // default ~/.local/share/Trash), made when missing, the file in files/
    // beside a .trashinfo in info/ that records its path and the deletion
    // date, under a name free in both. Elsewhere the system's recycle bin.
    bool moveToRecycleBin (const juce::File& file);
}
