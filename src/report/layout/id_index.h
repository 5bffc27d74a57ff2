#pragma once

// The id index lives in common/, since the loop search numbers the chain's ids with it too.
// This header keeps the includes that still name the old place working.
#include "common/id_index.h"
