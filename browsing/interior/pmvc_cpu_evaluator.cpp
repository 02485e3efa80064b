/*
 * Runs the CPU ray caster over an input's points in batches. refusal checks that the input's CPU
 * scene was built and is ready. compute, which expects an accepted input, creates the PmvcCpu on
 * first use and converts the points to the scene's relative frame once. It then evaluates
 * consecutive batches into one result vector, printing a dot per batch.
 */
#include "browsing/interior/pmvc_cpu_evaluator.h"

#include <algorithm>
#include <iostream>

#include "browsing/interior/pmvc_cpu.h"
#include "browsing/interior/pmvc_cpu_scene.h"
#include "browsing/interior/pmvc_input.h"

using Tamb::Vec3d;

PmvcCpuEvaluator::PmvcCpuEvaluator() = default;

PmvcCpuEvaluator::~PmvcCpuEvaluator() = default;

std::string PmvcCpuEvaluator::refusal(const PmvcInput& input) {
    if (!input.raysCurrent || !input.cpuScene || !input.planes_usable())
        return "the scene was not built";
    if (!input.cpuScene->ready())
        return input.cpuScene->error();
    return {};
}

std::vector<Vec3d> PmvcCpuEvaluator::compute(const PmvcInput& input,
                                             const std::vector<Vec3d>& points, int N,
                                             std::size_t batchSize) {
    // cpu_ keeps the N of the first call; later calls reuse it whatever N they pass.
    if (!cpu_)
        cpu_ = std::make_unique<PmvcCpu>(N);
    const std::size_t n = points.size();
    const std::vector<Vec3d> eyes = input.relative(points);
    std::vector<Vec3d> result(n);
    std::size_t first = 0;
    // The do-while runs once even with no points, so one dot is still printed, and that evaluate
    // call has count 0.
    do {
        const std::size_t last = std::min(first + batchSize, n);
        std::cout << "." << std::flush;
        cpu_->evaluate(*input.cpuScene, input.zFar, eyes.data() + first, last - first,
                       result.data() + first);
        first = last;
    } while (first < n);
    return result;
}
