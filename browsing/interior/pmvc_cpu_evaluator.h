#pragma once
// The interior colours by ray casting on the CPU (pmvc_cpu.h), run in the
// card's batches over the CPU's part of the input. No OpenGL.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "util/vector.h"

class PmvcCpu;
struct PmvcInput;

class PmvcCpuEvaluator {
  public:
    PmvcCpuEvaluator();
    ~PmvcCpuEvaluator();
    PmvcCpuEvaluator(const PmvcCpuEvaluator&) = delete;
    PmvcCpuEvaluator& operator=(const PmvcCpuEvaluator&) = delete;

    // Why the input's CPU part cannot be used, or "" when it can.
    static std::string refusal(const PmvcInput& input);
    // The colours of the points (in the scene's frame) from an input that
    // refusal accepts, NaN where a point sees nothing, with cube faces of
    // N x N texels; one "." per batch of batchSize points (one also for no
    // point), as the card prints them.
    std::vector<Tamb::Vec3d> compute(const PmvcInput& input, const std::vector<Tamb::Vec3d>& points,
                                     int N, std::size_t batchSize);

  private:
    // Made by the first compute (with that compute's N).
    std::unique_ptr<PmvcCpu> cpu_;
};
