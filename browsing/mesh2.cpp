/*
 * Defaulted special members of Mesh2, compiled in this single translation unit.
 */
#include "browsing/mesh2.h"

Mesh2::Mesh2() = default;
Mesh2::Mesh2(const Mesh2& other) = default;
Mesh2& Mesh2::operator=(const Mesh2& other) = default;
Mesh2::~Mesh2() = default;
