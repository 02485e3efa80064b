// The XML mesh list read as a stream of tags: expat keeps no tree, recurses
// not with the nesting, and the depth is refused as soon as it passes the
// format's four levels, so time and memory stay linear in the file.

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "browsing/mesh_list_readers.h"
#include "util/text_numbers.h"

namespace {

// mesh_list > mesh > vertex_list / face_list > vertex / face.
constexpr int MaxDepth = 4;
// Read and parsed a piece at a time: the file is never held whole.
constexpr std::size_t Piece = std::size_t{1} << 18;

// Role of an open element: one of the format's four levels, Element for a vertex or face, or
// Ignored for anything else, whose contents are skipped.
enum class Role { Document, MeshList, Mesh, VertexList, FaceList, Element, Ignored };

const char* attribute(const XML_Char** attributes, const char* name) {
    // expat passes attributes as name and value pairs ending with a null name; the first pair with
    // a matching name wins.
    for (const XML_Char** a = attributes; *a; a += 2)
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    return nullptr;
}

// A missing attribute keeps value.
bool optional_double(const XML_Char** attributes, const char* name, double& value) {
    const char* text = attribute(attributes, name);
    return !text || Tamb::parse_finite_double(text, value);
}

bool optional_flag(const XML_Char** attributes, const char* name, bool& flag) {
    const char* text = attribute(attributes, name);
    // A missing flag leaves value at 0, so it reads as false rather than keeping the previous
    // mesh's flag.
    int value = 0;
    if (text && !Tamb::parse_int(text, value))
        return false;
    flag = value != 0;
    return true;
}

class XmlMeshListReader {
  public:
    explicit XmlMeshListReader(MeshListSink& sink) : sink_(sink) {}

    MeshListParse parse(const MeshListBytes& read) {
        // The unique_ptr frees the parser on every return path.
        const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                                  &XML_ParserFree);
        if (!parser)
            return MeshListParse::NotXml;
        // Kept so that refuse can stop the parser from inside a callback.
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &XmlMeshListReader::on_start, &XmlMeshListReader::on_end);
        XML_SetStartDoctypeDeclHandler(parser_, &XmlMeshListReader::on_doctype);
        for (;;) {
            // Read straight into the parser's own buffer: no copy of the piece.
            void* buffer = XML_GetBuffer(parser_, static_cast<int>(Piece));
            if (!buffer)
                return MeshListParse::NotXml;
            // A return of 0 marks the end and makes this the final buffer; a 600000-byte file read
            // in full pieces goes 262144, 262144, 75712, then 0.
            const std::ptrdiff_t got = read(static_cast<char*>(buffer), Piece);
            if (got < 0 || static_cast<std::size_t>(got) > Piece)
                return MeshListParse::Unreadable;
            const bool last = got == 0;
            if (XML_ParseBuffer(parser_, static_cast<int>(got), last) != XML_STATUS_OK)
                return damaged_ ? MeshListParse::Damaged : MeshListParse::NotXml;
            if (last)
                return MeshListParse::Read;
        }
    }

  private:
    static void XMLCALL on_start(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<XmlMeshListReader*>(self)->start(name, attributes);
    }
    static void XMLCALL on_end(void* self, const XML_Char*) { static_cast<XmlMeshListReader*>(self)->end(); }
    static void XMLCALL on_doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        // Any document type declaration ends the parse as Damaged.
        static_cast<XmlMeshListReader*>(self)->refuse();
    }

    void refuse() {
        damaged_ = true;
        XML_StopParser(parser_, XML_FALSE);
    }

    // The parser may still report the end of an empty element it stopped in.
    void start(const char* name, const XML_Char** attributes) {
        if (damaged_)
            return;
        // Opening a fifth level is refused, so depth_ stays within 0 to 4 and roles_ is never
        // indexed past its end.
        if (depth_ == MaxDepth)
            return refuse();
        const Role parent = roles_[static_cast<std::size_t>(depth_)];
        Role role = Role::Ignored;
        bool ok = true;
        switch (parent) {
        case Role::Document:
            role = Role::MeshList;
            ok = std::strcmp(name, "mesh_list") == 0;
            break;
        case Role::MeshList:
            // The first mesh, then every following sibling whatever its name.
            if (meshesBegun_ || std::strcmp(name, "mesh") == 0) {
                meshesBegun_ = true;
                role = Role::Mesh;
                ok = begin_mesh(attributes);
            }
            break;
        case Role::Mesh:
            // Only the first vertex_list and the first face_list count; any further one is Ignored
            // together with its contents.
            if (!hasVertexList_ && std::strcmp(name, "vertex_list") == 0) {
                hasVertexList_ = true;
                role = Role::VertexList;
            } else if (!hasFaceList_ && std::strcmp(name, "face_list") == 0) {
                hasFaceList_ = true;
                role = Role::FaceList;
            }
            break;
        case Role::VertexList:
            if (verticesBegun_ || std::strcmp(name, "vertex") == 0) {
                verticesBegun_ = true;
                role = Role::Element;
                ok = vertex(attributes);
            }
            break;
        case Role::FaceList:
            if (facesBegun_ || std::strcmp(name, "face") == 0) {
                facesBegun_ = true;
                role = Role::Element;
                ok = face(attributes);
            }
            break;
        case Role::Element:
        case Role::Ignored:
            break;
        }
        if (!ok)
            return refuse();
        // Ignored elements are pushed too, so that their end pops the right level.
        roles_[static_cast<std::size_t>(++depth_)] = role;
    }

    void end() {
        if (damaged_)
            return;
        // The mesh is checked only at its end, because faces may come before their vertices: with
        // 5 vertices, a face naming vertex 5 makes highestIndex_ 5, which is not below 5, so the
        // mesh is refused.
        if (roles_[static_cast<std::size_t>(depth_)] == Role::Mesh) {
            if (!hasVertexList_ || !hasFaceList_ || (faceCount_ > 0 && highestIndex_ >= vertexCount_))
                return refuse();
            sink_.end_mesh();
        }
        --depth_;
    }

    bool begin_mesh(const XML_Char** attributes) {
        if (!optional_flag(attributes, "is_two_sided", flags_.isTwoSided) ||
            !optional_flag(attributes, "is_hole", flags_.isHole) ||
            !optional_flag(attributes, "has_blur", flags_.hasBlur))
            return false;
        // Per-mesh state is reset before the sink hears of the mesh, so each mesh may again have
        // one vertex_list and one face_list.
        hasVertexList_ = hasFaceList_ = verticesBegun_ = facesBegun_ = false;
        vertexCount_ = faceCount_ = 0;
        highestIndex_ = 0;
        sink_.begin_mesh(flags_);
        return true;
    }

    bool vertex(const XML_Char** a) {
        MeshListVertex v;
        // A missing coordinate or colour keeps the MeshListVertex default; a present one must
        // parse as finite.
        bool ok = optional_double(a, "x", v.point[0]) && optional_double(a, "y", v.point[1]) &&
                  optional_double(a, "z", v.point[2]);
        if (flags_.isTwoSided) {
            ok = ok && optional_double(a, "front_r", v.front[0]) && optional_double(a, "front_g", v.front[1]) &&
                 optional_double(a, "front_b", v.front[2]) && optional_double(a, "back_r", v.back[0]) &&
                 optional_double(a, "back_g", v.back[1]) && optional_double(a, "back_b", v.back[2]);
        } else {
            ok = ok && optional_double(a, "r", v.front[0]) && optional_double(a, "g", v.front[1]) &&
                 optional_double(a, "b", v.front[2]);
            // A one-sided vertex has a single colour, which is copied to the back.
            v.back = v.front;
        }
        if (flags_.hasBlur)
            ok = ok && optional_double(a, "blur_value", v.blur);
        if (!ok)
            return false;
        ++vertexCount_;
        sink_.vertex(v);
        return true;
    }

    bool face(const XML_Char** a) {
        std::array<int, 3> f{};
        const char* names[3] = {"vid0", "vid1", "vid2"};
        for (std::size_t k = 0; k < 3; ++k) {
            const char* text = attribute(a, names[k]);
            // Unlike vertex attributes, all three corners are required and none may be negative.
            if (!text || !Tamb::parse_int(text, f[k]) || f[k] < 0)
                return false;
        }
        if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2])
            return false;
        // Only the highest index is kept: the vertex count may not be known yet, so the range
        // check waits for the mesh's end.
        highestIndex_ = std::max({highestIndex_, static_cast<std::size_t>(f[0]), static_cast<std::size_t>(f[1]),
                                  static_cast<std::size_t>(f[2])});
        ++faceCount_;
        sink_.face(f);
        return true;
    }

    MeshListSink& sink_;
    XML_Parser parser_ = nullptr;
    bool damaged_ = false;
    // roles_[d] is the element open at depth d (0: the document itself).
    std::array<Role, MaxDepth + 1> roles_{};
    int depth_ = 0;
    // Set at the first mesh element; from then on every child of mesh_list is read as a mesh.
    bool meshesBegun_ = false;
    // Of the mesh being read.
    MeshListFlags flags_;
    bool hasVertexList_ = false;
    bool hasFaceList_ = false;
    bool verticesBegun_ = false;
    bool facesBegun_ = false;
    std::size_t vertexCount_ = 0;
    std::size_t faceCount_ = 0;
    std::size_t highestIndex_ = 0;
};

} // namespace

MeshListParse parse_mesh_list_xml(const MeshListBytes& read, MeshListSink& sink) {
    // A new reader per call, so all parse state starts fresh for each file.
    XmlMeshListReader reader(sink);
    return reader.parse(read);
}
