// Fixture: a relative include that climbs into a layer above.
#include "../editor/Panel.h"
