#pragma once
// A header that includes down only.
#include "lib/owner.h"
#include "lib/ring_b.h"
