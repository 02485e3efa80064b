#pragma once
// A class behind an opaque pointer: no circle with the header of its own
// pointer type (owner_gl.h).
struct OwnerGl;
