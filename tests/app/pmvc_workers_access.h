#pragma once
// Test access to Core's interior colours from files that include Qt (which
// must never see a GL header). Implemented without Qt in pmvc_workers_access.cpp.

// Colours of points inside a closed sphere (back colour linear in position),
// once on the view's context alone and once with the shell's worker contexts.
struct PmvcWorkersRun {
    int workers = 0; // workers that took part in the second run
    int points = 0;
    double largestDifference = 0; // between the two runs
    double largestError = 0;      // of the worker run against the linear field
};
PmvcWorkersRun run_pmvc_with_and_without_workers(int points);
