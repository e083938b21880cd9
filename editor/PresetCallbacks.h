#pragma once

#include "kit/PresetBrowserCallbacks.h"

class QuarneProcessor;

namespace sotrand::ui
{
    // The product's presets and preset actions for the kit's browser. The
    // record refers to the processor, which must outlive it. load, editMeta,
    // saveAs, close, getKeepOpen and setKeepOpen are left for the editor.
    zelk::PresetBrowserCallbacks presetCallbacks (QuarneProcessor& processor);
}
