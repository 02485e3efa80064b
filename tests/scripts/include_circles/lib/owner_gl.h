#pragma once
// The type behind owner.h's opaque pointer.
#include "lib/owner.h"
