/*
 * Picks the interior-colour evaluator and writes the console line that explains it. A setting of
 * cpu or gpu, in any case, wins outright. Otherwise the renderer string decides, and a software
 * rasteriser goes to the CPU.
 */
#include "browsing/interior/pmvc_evaluator_choice.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(const char* text) {
    std::string out = text != nullptr ? text : "";
    // The unsigned char cast keeps std::tolower defined for bytes above 127; a null text gives an
    // empty string.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

const char* name(PmvcEvaluator evaluator) {
    return evaluator == PmvcEvaluator::Cpu ? "ray casting on the CPU" : "the graphics card";
}

} // namespace

bool is_software_renderer(const char* renderer) {
    const std::string r = lowered(renderer);
    // The match is a case-insensitive substring test, so a null renderer is never software.
    for (const char* software : {"llvmpipe", "softpipe", "swrast"})
        if (r.find(software) != std::string::npos)
            return true;
    return false;
}

PmvcEvaluatorChoice choose_pmvc_evaluator(const char* renderer, const char* setting) {
    PmvcEvaluatorChoice choice;
    const std::string forced = lowered(setting);
    const std::string variable = PmvcEvaluatorVariable;
    if (forced == "cpu" || forced == "gpu") {
        choice.evaluator = forced == "cpu" ? PmvcEvaluator::Cpu : PmvcEvaluator::Card;
        // The line shows the lowered value: a setting of CPU reads as =cpu.
        choice.line = std::string("Interior colours: ") + name(choice.evaluator) + " (" + variable +
                      "=" + forced + ")";
        return choice;
    }
    const bool software = is_software_renderer(renderer);
    choice.evaluator = software ? PmvcEvaluator::Cpu : PmvcEvaluator::Card;
    const std::string shown = renderer != nullptr ? renderer : "unknown";
    choice.line = std::string("Interior colours: ") + name(choice.evaluator) +
                  " (the OpenGL renderer \"" + shown + "\" is " +
                  (software ? "a software rasteriser" : "not a software rasteriser");
    // An unset or empty setting adds nothing. Any other value is quoted as given: renderer null
    // with setting x gives the graphics card, "unknown", not a software rasteriser, then the
    // variable=x is neither cpu nor gpu.
    if (setting != nullptr && !forced.empty())
        choice.line += "; " + variable + "=" + std::string(setting) + " is neither cpu nor gpu";
    choice.line += ")";
    return choice;
}
