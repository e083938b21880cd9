// Fixture: the editor may include any layer below it.
#include "platform/Fine.h"
