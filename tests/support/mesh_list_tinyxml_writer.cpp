/*
 * Builds the reference XML mesh list as a TinyXML tree and prints it with four-space indents.
 * build() adds one mesh element per surface with its flags, then a vertex list and a face list.
 * The mesh's isTwoSided and hasBlur flags decide which colour and blur attributes each vertex
 * gets. Doubles are formatted with format_g6_to rather than TinyXML's own number conversion.
 */
#include "tests/support/mesh_list_tinyxml_writer.h"

#include <tinyxml.h>

#include <array>

#include "util/text_numbers.h"

namespace mesh_list_reference {

namespace {

// Takes the to-vertices of the first three halfedges around the face, in the order of the walk;
// only three corners are ever read.
std::array<int, 3> corners(const Mesh0& mesh, Mesh0::FaceHandle fh) {
    const auto h0 = mesh.halfedge_handle(fh);
    const auto h1 = mesh.next_halfedge_handle(h0);
    const auto h2 = mesh.next_halfedge_handle(h1);
    return {mesh.to_vertex_handle(h0).idx(), mesh.to_vertex_handle(h1).idx(),
            mesh.to_vertex_handle(h2).idx()};
}

void set_double(TiXmlElement& element, const char* name, double value) {
    // format_g6_to returns the end of what it wrote, where the terminator goes. The buffer holds
    // G6Chars characters plus that terminator.
    char text[Tamb::G6Chars + 1];
    *Tamb::format_g6_to(value, text) = '\0';
    element.SetAttribute(name, text);
}

TiXmlDocument build(const Scene& scene) {
    TiXmlDocument doc;
    // LinkEndChild gives each new node to its parent, which owns it from then on, so nothing here
    // deletes them.
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* list = new TiXmlElement("mesh_list");
    doc.LinkEndChild(list);
    // The size attributes are written as int, taken from the counts of surfaces, vertices and
    // faces.
    list->SetAttribute("size", static_cast<int>(scene.surfaces.size()));
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& mesh = surface.mesh;
        auto* element = new TiXmlElement("mesh");
        list->LinkEndChild(element);
        element->SetAttribute("is_two_sided", mesh.isTwoSided ? 1 : 0);
        element->SetAttribute("is_hole", mesh.isHole ? 1 : 0);
        element->SetAttribute("has_blur", mesh.hasBlur ? 1 : 0);
        auto* vertices = new TiXmlElement("vertex_list");
        element->LinkEndChild(vertices);
        vertices->SetAttribute("size", static_cast<int>(mesh.n_vertices()));
        for (const auto vh : mesh.vertices()) {
            const auto& data = mesh.data(vh);
            const MeshPoint& p = mesh.point(vh);
            auto* v = new TiXmlElement("vertex");
            vertices->LinkEndChild(v);
            set_double(*v, "x", p[0]);
            set_double(*v, "y", p[1]);
            set_double(*v, "z", p[2]);
            // A two-sided mesh writes both colours under front_ and back_ names; a one-sided mesh
            // writes only the front colour, as r, g and b.
            if (mesh.isTwoSided) {
                set_double(*v, "front_r", data.frontColor[0]);
                set_double(*v, "front_g", data.frontColor[1]);
                set_double(*v, "front_b", data.frontColor[2]);
                set_double(*v, "back_r", data.backColor[0]);
                set_double(*v, "back_g", data.backColor[1]);
                set_double(*v, "back_b", data.backColor[2]);
            } else {
                set_double(*v, "r", data.frontColor[0]);
                set_double(*v, "g", data.frontColor[1]);
                set_double(*v, "b", data.frontColor[2]);
            }
            if (mesh.hasBlur)
                set_double(*v, "blur_value", data.blur);
        }
        auto* faces = new TiXmlElement("face_list");
        element->LinkEndChild(faces);
        faces->SetAttribute("size", static_cast<int>(mesh.n_faces()));
        for (const auto fh : mesh.faces()) {
            const auto c = corners(mesh, fh);
            auto* f = new TiXmlElement("face");
            faces->LinkEndChild(f);
            f->SetAttribute("vid0", c[0]);
            f->SetAttribute("vid1", c[1]);
            f->SetAttribute("vid2", c[2]);
        }
    }
    return doc;
}

} // namespace

// The tree is built in full first and then printed in one pass into the printer's string.
std::string tinyxml_mesh_list(const Scene& scene) {
    const TiXmlDocument doc = build(scene);
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    doc.Accept(&printer);
    return printer.Str();
}

} // namespace mesh_list_reference
