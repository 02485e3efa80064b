// The XML mesh list read as a stream of tags: expat keeps no tree, recurses
// not with the nesting, and the depth is refused as soon as it passes the
// format's four levels. The bytes reach expat through the screen
// (browsing/files/mesh_list_xml_screen.h), which keeps every token it gets short,
// and an element carrying an attribute its kind does not have is refused at
// its tag, so time and memory stay linear in the file, whatever it holds.

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

#include "browsing/files/mesh_list_readers.h"
#include "browsing/files/mesh_list_xml_screen.h"
#include "util/text_numbers.h"

namespace {

// mesh_list > mesh > vertex_list / face_list > vertex / face.
constexpr int MaxDepth = 4;
// Read and parsed a piece at a time: the file is never held whole.
constexpr std::size_t Piece = std::size_t{1} << 17;

enum class Role { Document, MeshList, Mesh, VertexList, FaceList, Element, Ignored };

const char* attribute(const XML_Char** attributes, const char* name) {
    for (const XML_Char** a = attributes; *a; a += 2)
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    return nullptr;
}

bool one_of(const char* name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::strcmp(name, n) == 0; });
}

// Every attribute is one that the element's kind has (expat refuses a
// repeated one): the writer's elements carry a fixed few.
template <class Known> bool only_known(const XML_Char** attributes, Known known) {
    for (const XML_Char** a = attributes; *a; a += 2)
        if (!known(a[0]))
            return false;
    return true;
}

// Expat's memory is taken from the program's allocator, as the rest of the
// reader's is, so that it counts where the reader's memory is measured.
// Each block carries its size in front, for realloc.
constexpr std::size_t BlockHeader = alignof(std::max_align_t);

void* xml_malloc(std::size_t n) {
    void* block = ::operator new(n + BlockHeader, std::nothrow);
    if (!block)
        return nullptr;
    *static_cast<std::size_t*>(block) = n;
    return static_cast<char*>(block) + BlockHeader;
}

void xml_free(void* p) {
    if (p)
        ::operator delete(static_cast<char*>(p) - BlockHeader);
}

void* xml_realloc(void* p, std::size_t n) {
    if (!p)
        return xml_malloc(n);
    void* moved = xml_malloc(n);
    if (!moved)
        return nullptr;
    const std::size_t old = *reinterpret_cast<std::size_t*>(static_cast<char*>(p) - BlockHeader);
    std::memcpy(moved, p, std::min(old, n));
    xml_free(p);
    return moved;
}

const XML_Memory_Handling_Suite ProgramMemory = {&xml_malloc, &xml_realloc, &xml_free};

// A missing attribute keeps value.
bool optional_double(const XML_Char** attributes, const char* name, double& value) {
    const char* text = attribute(attributes, name);
    return !text || Tamb::parse_finite_double(text, value);
}

bool optional_flag(const XML_Char** attributes, const char* name, bool& flag) {
    const char* text = attribute(attributes, name);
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
        const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate_MM(nullptr, &ProgramMemory, nullptr), &XML_ParserFree);
        if (!parser)
            return MeshListParse::NotXml;
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &XmlMeshListReader::on_start, &XmlMeshListReader::on_end);
        XML_SetStartDoctypeDeclHandler(parser_, &XmlMeshListReader::on_doctype);
        std::vector<char> piece(Piece);
        MeshListXmlScreen screen;
        for (;;) {
            const std::ptrdiff_t got = read(piece.data(), Piece);
            if (got < 0 || static_cast<std::size_t>(got) > Piece)
                return MeshListParse::Unreadable;
            const bool last = got == 0;
            // Screened straight into the parser's own buffer.
            const std::size_t room = MeshListXmlScreen::most_out(static_cast<std::size_t>(got));
            void* buffer = XML_GetBuffer(parser_, static_cast<int>(room));
            if (!buffer)
                return MeshListParse::NotXml;
            const std::ptrdiff_t screened =
                screen.pass(piece.data(), static_cast<std::size_t>(got), static_cast<char*>(buffer));
            if (screened < 0)
                return MeshListParse::Damaged;
            if (XML_ParseBuffer(parser_, static_cast<int>(screened), last) != XML_STATUS_OK)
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
        if (depth_ == MaxDepth)
            return refuse();
        const Role parent = roles_[static_cast<std::size_t>(depth_)];
        Role role = Role::Ignored;
        bool ok = true;
        switch (parent) {
        case Role::Document:
            role = Role::MeshList;
            ok = std::strcmp(name, "mesh_list") == 0 && sized(attributes);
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
            if (!hasVertexList_ && std::strcmp(name, "vertex_list") == 0) {
                hasVertexList_ = true;
                role = Role::VertexList;
                ok = sized(attributes);
            } else if (!hasFaceList_ && std::strcmp(name, "face_list") == 0) {
                hasFaceList_ = true;
                role = Role::FaceList;
                ok = sized(attributes);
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
        // An element the reader passes over is none the writer makes: it
        // may be there, but carries nothing.
        if (role == Role::Ignored && *attributes)
            ok = false;
        if (!ok)
            return refuse();
        roles_[static_cast<std::size_t>(++depth_)] = role;
    }

    void end() {
        if (damaged_)
            return;
        if (roles_[static_cast<std::size_t>(depth_)] == Role::Mesh) {
            if (!hasVertexList_ || !hasFaceList_ || (faceCount_ > 0 && highestIndex_ >= vertexCount_))
                return refuse();
            sink_.end_mesh();
        }
        --depth_;
    }

    static bool sized(const XML_Char** attributes) {
        return only_known(attributes, [](const char* n) { return std::strcmp(n, "size") == 0; });
    }

    bool begin_mesh(const XML_Char** attributes) {
        if (!only_known(attributes,
                        [](const char* n) { return one_of(n, {"is_two_sided", "is_hole", "has_blur"}); }))
            return false;
        if (!optional_flag(attributes, "is_two_sided", flags_.isTwoSided) ||
            !optional_flag(attributes, "is_hole", flags_.isHole) ||
            !optional_flag(attributes, "has_blur", flags_.hasBlur))
            return false;
        hasVertexList_ = hasFaceList_ = verticesBegun_ = facesBegun_ = false;
        vertexCount_ = faceCount_ = 0;
        highestIndex_ = 0;
        sink_.begin_mesh(flags_);
        return true;
    }

    // The names the writer gives a vertex of the mesh being read.
    bool vertex_attribute(const char* n) const {
        if (one_of(n, {"x", "y", "z"}) || (flags_.hasBlur && std::strcmp(n, "blur_value") == 0))
            return true;
        return flags_.isTwoSided ? one_of(n, {"front_r", "front_g", "front_b", "back_r", "back_g", "back_b"})
                                 : one_of(n, {"r", "g", "b"});
    }

    bool vertex(const XML_Char** a) {
        if (!only_known(a, [this](const char* n) { return vertex_attribute(n); }))
            return false;
        MeshListVertex v;
        bool ok = optional_double(a, "x", v.point[0]) && optional_double(a, "y", v.point[1]) &&
                  optional_double(a, "z", v.point[2]);
        if (flags_.isTwoSided) {
            ok = ok && optional_double(a, "front_r", v.front[0]) && optional_double(a, "front_g", v.front[1]) &&
                 optional_double(a, "front_b", v.front[2]) && optional_double(a, "back_r", v.back[0]) &&
                 optional_double(a, "back_g", v.back[1]) && optional_double(a, "back_b", v.back[2]);
        } else {
            ok = ok && optional_double(a, "r", v.front[0]) && optional_double(a, "g", v.front[1]) &&
                 optional_double(a, "b", v.front[2]);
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
        if (!only_known(a, [](const char* n) { return one_of(n, {"vid0", "vid1", "vid2"}); }))
            return false;
        std::array<int, 3> f{};
        const char* names[3] = {"vid0", "vid1", "vid2"};
        for (std::size_t k = 0; k < 3; ++k) {
            const char* text = attribute(a, names[k]);
            if (!text || !Tamb::parse_int(text, f[k]) || f[k] < 0)
                return false;
        }
        if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2])
            return false;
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
    XmlMeshListReader reader(sink);
    return reader.parse(read);
}
