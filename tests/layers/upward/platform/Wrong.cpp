// Fixture: a layer that includes a header of a layer above it.
#include "platform/Fine.h"
#include "processor/QuarneProcessor.h"
