#include "lib/ring_a.h"

#include "lib/ring_b.h"
