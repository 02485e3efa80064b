#include "lib/owner.h"

#include "lib/owner_gl.h"
