#pragma once
// What one grain placement may produce. The sampler's cost and the copies'
// memory grow with the grain count times the template's size, so a spacing is
// judged by the memory its placed copies would take, predicted before any
// sampling, against a budget taken from the machine's physical memory.

#include <cstddef>
#include <string>

#include "modeling/mesh0.h"

// The share of physical memory that the grains of one placement may take:
// the scene, the layers and a previous variation need the rest.
inline constexpr double GrainMemoryShare = 0.25;

// GrainMemoryShare of the physical memory (sysconf); 1 GiB when unknown.
double grain_memory_budget();

// Bytes a mesh holds on the heap: its connectivity, points, normals and item
// records (one allocation per property, each with the allocator's overhead).
double mesh_bytes(const Mesh0& mesh);
// The bytes of one copy of the template as Layer::distribute_grains places it
// (with face and vertex normals).
double placed_grain_bytes(const Mesh0& grainTemplate);

// A placement before it runs: an upper estimate of the grain count and of the
// memory of the copies.
struct GrainPrediction {
    double grains = 0.0;
    double bytes = 0.0;
};

// "12.3 MB", "1.8 GB": bytes for a console line, in the C locale's digits.
std::string byte_size_text(double bytes);

// Placements that take about half a second or more, and so show the shell's
// wait cursor: an upper estimate of the grain count times the template's
// vertices at or above LongPlacementVertices.
inline constexpr double LongPlacementVertices = 1e6;
bool long_grain_placement(double predictedGrains, std::size_t templateVertices);
