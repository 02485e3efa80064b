/*
 * Takes the same-surfaces answer before Scene::prepare runs, then hands it to follow_preparation.
 */
#include "browsing/cut/cut_context.h"

#include "browsing/scene.h"

void CutContext::prepare(Scene& scene) {
    const bool sameSurfaces = pmvcInput.built_from(scene.surfaces, scene.box);
    scene.prepare();
    pmvcInput.follow_preparation(scene.surfaces, scene.box, sameSurfaces);
}
