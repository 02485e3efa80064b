#pragma once
// Which evaluator computes the interior colours: the graphics card, or ray
// casting on the CPU. The CPU is the faster one whenever the card is itself
// emulated on the CPU (a software rasteriser renders six small views per
// point); the environment variable forces either. No OpenGL.

#include <string>

enum class PmvcEvaluator { Card, Cpu };

// The environment variable that forces the choice: "cpu" or "gpu".
inline constexpr const char* PmvcEvaluatorVariable = "LUMIVO_INTERIOR_COLOURS";

struct PmvcEvaluatorChoice {
    PmvcEvaluator evaluator = PmvcEvaluator::Card;
    // The console line (without line end) that says which and why.
    std::string line;
};

// renderer: the GL_RENDERER string (null when unknown); setting: the
// variable's value (null when unset). A renderer naming llvmpipe, softpipe or
// swrast is a software rasteriser. A setting other than cpu or gpu (any
// case) is ignored, and the line says so.
PmvcEvaluatorChoice choose_pmvc_evaluator(const char* renderer, const char* setting);

// Whether the renderer string names a software rasteriser.
bool is_software_renderer(const char* renderer);
