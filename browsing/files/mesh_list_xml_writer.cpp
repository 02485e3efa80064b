// The XML mesh list printed as it is walked, the way TinyXML's printer lays
// out the tree it would have built: no tree of a million elements, the same
// bytes.

#include <charconv>
#include <string_view>

#include "browsing/files/mesh_list_writers.h"
#include "util/output_buffer.h"
#include "util/text_numbers.h"

namespace {

// Appends text straight to the OutputBuffer, with nothing kept per element. open, then attributes,
// then close_open must come in that order, since each call only appends.
class XmlPrinter {
  public:
    explicit XmlPrinter(std::ostream& out) : out_(out) {}

    void line(int depth, std::string_view text) {
        // Four spaces per level: at depth 2, eight spaces come before "</vertex_list>".
        for (int i = 0; i < depth; ++i)
            out_.append("    ");
        out_.append(text);
        out_.append("\n");
    }
    // The opening of an element: "<name" after the indent; attributes follow.
    void open(int depth, std::string_view name) {
        for (int i = 0; i < depth; ++i)
            out_.append("    ");
        out_.append("<");
        out_.append(name);
    }
    // Numbers need no escaping: digits, sign, point, exponent, "inf", "nan".
    void attribute(std::string_view name, double value) {
        char text[Tamb::G6Chars];
        // format_g6_to writes into text and returns the end pointer, so the value's length is the
        // pointer difference.
        put(name, {text, static_cast<std::size_t>(Tamb::format_g6_to(value, text) - text)});
    }
    void attribute(std::string_view name, int value) {
        // Sixteen bytes hold any 32-bit int with its sign, so to_chars does not run out of room.
        char text[16];
        put(name, {text, static_cast<std::size_t>(
                             std::to_chars(text, text + sizeof text, value).ptr - text)});
    }
    // ">" before children, " />" for an element without any.
    void close_open(bool hasChildren) { out_.append(hasChildren ? ">\n" : " />\n"); }
    void flush() { out_.flush(); }

  private:
    // The value goes between double quotes without escaping, as given.
    void put(std::string_view name, std::string_view value) {
        out_.append(" ");
        out_.append(name);
        out_.append("=\"");
        out_.append(value);
        out_.append("\"");
    }

    Tamb::OutputBuffer out_;
};

// Flags print as the ints 0 or 1, which the reader parses as ints and takes as set when non-zero.
int flag(bool set) {
    return set ? 1 : 0;
}

// An empty list prints as one self-closed line and gets no closing line; close_open and the
// closing line test the same count. The colour names follow isTwoSided (front_ and back_ channels,
// or r, g, b), matching the names the reader accepts for each kind of mesh.
void print_vertices(XmlPrinter& xml, const Mesh0& mesh) {
    xml.open(2, "vertex_list");
    // The reader does not read sizes; this size is printed because the layout carries it.
    xml.attribute("size", static_cast<int>(mesh.n_vertices()));
    xml.close_open(mesh.n_vertices() > 0);
    for (const auto vh : mesh.vertices()) {
        const auto& data = mesh.data(vh);
        const MeshPoint& p = mesh.point(vh);
        xml.open(3, "vertex");
        xml.attribute("x", p[0]);
        xml.attribute("y", p[1]);
        xml.attribute("z", p[2]);
        if (mesh.isTwoSided) {
            xml.attribute("front_r", data.frontColor[0]);
            xml.attribute("front_g", data.frontColor[1]);
            xml.attribute("front_b", data.frontColor[2]);
            xml.attribute("back_r", data.backColor[0]);
            xml.attribute("back_g", data.backColor[1]);
            xml.attribute("back_b", data.backColor[2]);
        } else {
            xml.attribute("r", data.frontColor[0]);
            xml.attribute("g", data.frontColor[1]);
            xml.attribute("b", data.frontColor[2]);
        }
        if (mesh.hasBlur)
            xml.attribute("blur_value", data.blur);
        xml.close_open(false);
    }
    if (mesh.n_vertices() > 0)
        xml.line(2, "</vertex_list>");
}

// Same shape as print_vertices. stored_corners gives the same corner order as the LMV form, so
// both files list each triangle alike.
void print_faces(XmlPrinter& xml, const Mesh0& mesh) {
    xml.open(2, "face_list");
    xml.attribute("size", static_cast<int>(mesh.n_faces()));
    xml.close_open(mesh.n_faces() > 0);
    for (const auto fh : mesh.faces()) {
        const auto c = stored_corners(mesh, fh);
        xml.open(3, "face");
        xml.attribute("vid0", c[0]);
        xml.attribute("vid1", c[1]);
        xml.attribute("vid2", c[2]);
        xml.close_open(false);
    }
    if (mesh.n_faces() > 0)
        xml.line(2, "</face_list>");
}

} // namespace

// A mesh always has children, because vertex_list and face_list are always printed, so its tag is
// always left open. An empty scene prints mesh_list self-closed, with size 0 and no closing line.
void write_mesh_list_xml(std::ostream& out, const Scene& scene) {
    XmlPrinter xml(out);
    xml.line(0, "<?xml version=\"1.0\" ?>");
    xml.open(0, "mesh_list");
    xml.attribute("size", static_cast<int>(scene.surfaces.size()));
    xml.close_open(!scene.surfaces.empty());
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& mesh = surface.mesh;
        xml.open(1, "mesh");
        xml.attribute("is_two_sided", flag(mesh.isTwoSided));
        xml.attribute("is_hole", flag(mesh.isHole));
        xml.attribute("has_blur", flag(mesh.hasBlur));
        xml.close_open(true);
        print_vertices(xml, mesh);
        print_faces(xml, mesh);
        xml.line(1, "</mesh>");
    }
    if (!scene.surfaces.empty())
        xml.line(0, "</mesh_list>");
    // The buffered tail reaches the stream here, so its state afterwards covers every byte.
    xml.flush();
}
