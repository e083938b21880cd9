// Fixture: includes of the layer itself and of the layers below are fine.
#include "engine/Tank.h"
#include "services/Relative.h"
#include <juce_core/juce_core.h>
