#pragma once
// A token naming one state of the data a mesh is drawn from (points, normals,
// connectivity, colours, constraint flags, mesh flags). Drawing code keeps GL
// buffers keyed by (mesh address, revision) and rebuilds them when the
// revision differs, so every in-place change of drawn data must bump it: the
// mesh's writers of drawn data do (Mesh0 in modeling/mesh0.h).
//
// Every value, including the one a new or copied mesh starts with, is unique
// in the process: a mesh built later at the address of a destroyed one can
// never be taken for it. Copying a mesh gives the copy a new token; the copy
// is a new mesh.

#include <cstdint>

namespace Tamb {

class DisplayRevision {
  public:
    DisplayRevision() : value_(next()) {}
    DisplayRevision(const DisplayRevision&) : value_(next()) {}
    DisplayRevision& operator=(const DisplayRevision&) {
        value_ = next();
        return *this;
    }
    ~DisplayRevision() = default;

    // The drawn data changed.
    void bump() { value_ = next(); }
    std::uint64_t value() const { return value_; }

  private:
    static std::uint64_t next();
    std::uint64_t value_;
};

} // namespace Tamb
