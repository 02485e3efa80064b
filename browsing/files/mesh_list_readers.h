#pragma once
// The two mesh-list parsers (layouts in browsing/files/mesh_list_files.h), apart
// from what is made of their contents: each hands the meshes of a whole file,
// in file order, to a sink and refuses a damaged file. They allocate nothing
// that grows with the file, and read it by pieces, holding only a piece, so
// a caller can check a file with a sink that keeps nothing and only then
// build from it; a refusal then costs next to no memory. A refusal can come
// after some meshes were handed on.

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "modeling/byte_reader.h"
#include "util/vector.h"

struct MeshListFlags {
    bool isTwoSided = false;
    bool isHole = false;
    bool hasBlur = false;
};

// One vertex as stored: back is the front colour for a one-sided mesh, blur
// 0 without blur. Every number is finite.
struct MeshListVertex {
    Tamb::Vec3d point{0.0, 0.0, 0.0};
    Tamb::Vec3d front{1.0, 1.0, 1.0};
    Tamb::Vec3d back{1.0, 1.0, 1.0};
    double blur = 0.0;
};

class MeshListSink {
  public:
    virtual ~MeshListSink() = default;
    virtual void begin_mesh(const MeshListFlags& flags) = 0;
    // Vertex indices count from 0 in the order of these calls within a mesh.
    virtual void vertex(const MeshListVertex& vertex) = 0;
    // Three different indices. The XML form may list faces before vertices,
    // and a damaged file is refused only at the end of its mesh, so an index
    // is known to be inside the mesh only once end_mesh comes: a sink adds a
    // face before that only where it checked the index itself.
    virtual void face(const std::array<int, 3>& corners) = 0;
    virtual void end_mesh() = 0;
};

enum class MeshListParse {
    Read,
    NotXml,  // not a well-formed XML document (the XML form only)
    Damaged, // readable, but not a mesh list the writers make
    Unreadable, // reading the bytes failed (the XML form only)
};

// The XML form's bytes in order: fills up to room bytes at to and returns
// how many came, 0 at the end, -1 when reading failed.
using MeshListBytes = std::function<std::ptrdiff_t(char* to, std::size_t room)>;

// The XML form, read as a stream (expat) in time linear in its bytes,
// whatever they hold. Damaged: a root other than mesh_list, elements nested
// deeper than mesh_list > mesh > vertex_list or face_list > vertex or face, a
// document type declaration (it could declare entities), a mesh without
// vertex_list or face_list, a missing vid, an attribute that is not a number
// (doubles finite, ints within int), a vertex index outside its mesh or
// repeated within a face; an attribute the writer does not give that element
// (size of mesh_list, vertex_list and face_list; is_two_sided, is_hole and
// has_blur of a mesh; x, y, z, the colours its mesh's flags call for and
// blur_value when it has blur of a vertex; vid0 to vid2 of a face; none of an
// element passed over), and what the screen refuses
// (browsing/files/mesh_list_xml_screen.h). Missing vertex attributes keep
// MeshListVertex's defaults, missing flags are 0, sizes are not read. Text
// and comments are ignored.
MeshListParse parse_mesh_list_xml(const MeshListBytes& read, MeshListSink& sink);

// The LMV form, from the reader's position to its end: Damaged when a count
// is negative or beyond the bytes left, a value is not finite, an index is
// outside its mesh or repeated within a face, or bytes are left after the
// last mesh. A non-zero flag byte is set.
MeshListParse parse_mesh_list_lmv(ByteReader bytes, MeshListSink& sink);
