/*
 * Defaulted special members of Mesh1, compiled in this single translation unit.
 */
#include "browsing/mesh1.h"

Mesh1::Mesh1() = default;
Mesh1::Mesh1(const Mesh1& other) = default;
Mesh1& Mesh1::operator=(const Mesh1& other) = default;
Mesh1::~Mesh1() = default;
