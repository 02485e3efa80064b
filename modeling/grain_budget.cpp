/*
 * Turns a predicted grain placement into numbers a caller can check: a memory budget taken from
 * physical memory, heap estimates for a mesh and for one placed copy, a size text for the console
 * and a test for long placements. placed_grain_bytes builds on mesh_bytes, and both sum
 * vector_bytes terms, each adding one allocation overhead per nonempty property array.
 */
#include "modeling/grain_budget.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <iterator>

namespace {

// malloc's bookkeeping per allocation, and the allocations of an empty mesh
// (the property containers and their records).
constexpr double AllocationOverhead = 16.0;
constexpr double PropertiesPerMesh = 12.0;

// Bytes of one property array of count items plus its allocation overhead; an empty array counts
// nothing. For example, 100 items of 12 bytes give 1200 + 16 = 1216.
template <class T> double vector_bytes(std::size_t count) {
    return count == 0 ? 0.0 : static_cast<double>(count) * sizeof(T) + AllocationOverhead;
}

} // namespace

double grain_memory_budget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // When sysconf gives -1 or 0, the fallback is the whole 1 GiB, with no share taken.
    if (pages <= 0 || pageSize <= 0)
        return 1024.0 * 1024.0 * 1024.0;
    return GrainMemoryShare * static_cast<double>(pages) * static_cast<double>(pageSize);
}

double mesh_bytes(const Mesh0& mesh) {
    const std::size_t nv = mesh.n_vertices();
    const std::size_t ne = mesh.n_edges();
    const std::size_t nh = mesh.n_halfedges();
    const std::size_t nf = mesh.n_faces();
    // The fixed part is the mesh object plus 12 property records of 64 bytes, each with its
    // overhead: 12 × 80 = 960 bytes.
    double bytes = sizeof(Mesh0) + PropertiesPerMesh * (64.0 + AllocationOverhead);
    bytes += vector_bytes<Mesh0::Vertex>(nv) + vector_bytes<Mesh0::Edge>(ne) + vector_bytes<Mesh0::Face>(nf);
    bytes += vector_bytes<Mesh0::Point>(nv) + vector_bytes<Mesh0::VertexData>(nv) +
             vector_bytes<Mesh0::HalfedgeData>(nh) + vector_bytes<Mesh0::EdgeData>(ne) +
             vector_bytes<Mesh0::FaceData>(nf);
    if (mesh.has_vertex_normals())
        bytes += vector_bytes<Mesh0::Normal>(nv);
    if (mesh.has_face_normals())
        bytes += vector_bytes<Mesh0::Normal>(nf);
    if (mesh.has_vertex_status())
        bytes += vector_bytes<OpenMesh::Attributes::StatusInfo>(nv);
    if (mesh.has_halfedge_status())
        bytes += vector_bytes<OpenMesh::Attributes::StatusInfo>(nh);
    if (mesh.has_edge_status())
        bytes += vector_bytes<OpenMesh::Attributes::StatusInfo>(ne);
    if (mesh.has_face_status())
        bytes += vector_bytes<OpenMesh::Attributes::StatusInfo>(nf);
    return bytes;
}

double placed_grain_bytes(const Mesh0& grainTemplate) {
    double bytes = mesh_bytes(grainTemplate);
    // A placed copy always has both kinds of normals, so they are added here only when the
    // template lacks them; mesh_bytes has already counted them otherwise.
    if (!grainTemplate.has_vertex_normals())
        bytes += vector_bytes<Mesh0::Normal>(grainTemplate.n_vertices());
    if (!grainTemplate.has_face_normals())
        bytes += vector_bytes<Mesh0::Normal>(grainTemplate.n_faces());
    return bytes;
}

std::string byte_size_text(double bytes) {
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
    std::size_t unit = 0;
    double value = bytes;
    // The loop stops at TB, so 1.8e15 bytes gives "1800.0 TB", while 1.23e7 gives "12.3 MB".
    while (value >= 1000.0 && unit + 1 < std::size(units)) {
        value /= 1000.0;
        ++unit;
    }
    if (!std::isfinite(bytes))
        return "unbounded";
    // to_chars: the same digits in every locale.
    char digits[32];
    // Plain bytes are shown as whole numbers, and the larger units with one decimal.
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, unit == 0 ? 0 : 1);
    return std::string(digits, end.ptr) + " " + units[unit];
}

bool long_grain_placement(double predictedGrains, std::size_t templateVertices) {
    // For example, 2000 grains of a 500-vertex template give exactly 1e6, which counts as long.
    return predictedGrains * static_cast<double>(templateVertices) >= LongPlacementVertices;
}
