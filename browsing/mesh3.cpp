/*
 * Defaulted special members of Mesh3, compiled in this single translation unit.
 */
#include "browsing/mesh3.h"

Mesh3::Mesh3() = default;
Mesh3::Mesh3(const Mesh3& other) = default;
Mesh3& Mesh3::operator=(const Mesh3& other) = default;
Mesh3::~Mesh3() = default;
