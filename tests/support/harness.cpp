// Shared test helpers.
#include "support/harness.h"
