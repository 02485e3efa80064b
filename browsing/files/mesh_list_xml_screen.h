#pragma once
// What the XML mesh-list reader lets through to expat, screened byte by byte
// as the file is read. Expat (2.5) keeps a markup token that a piece of input
// leaves unfinished and scans it again from its start with every piece that
// follows, so one long token costs time quadratic in its length; and it reads
// a whole start tag, keeping every attribute name it has not seen before,
// before a handler sees any of it. The screen follows the markup so that
// expat never gets a long token or a crowded tag:
// - refused as soon as seen: a start tag with more attributes than any
//   element of the format carries (MostAttributes), a start or end tag, a
//   processing instruction or an entity reference longer than any the writer
//   makes (MostTokenBytes), a document type declaration (it could declare
//   entities) and a NUL byte (no XML character, and the sign of a binary
//   file);
// - passed on cut into comments of about CommentSliceBytes: a long comment.
//   Cuts fall after no '-' and inside no UTF-8 character, so expat still
//   finds every "--" and every broken character the whole comment held;
// - passed as they are: text and CDATA sections, which expat reports in
//   pieces as they come.
// What follows the markup well enough for this is all it checks; expat
// judges the rest.

#include <cstddef>

class MeshListXmlScreen {
  public:
    // The writer's vertex of a two-sided mesh with blur: x, y, z, six colour
    // channels and blur_value.
    static constexpr int MostAttributes = 10;
    static constexpr std::size_t MostTokenBytes = 4096;
    static constexpr std::size_t CommentSliceBytes = 4096;

    // The most bytes pass() writes for n bytes in.
    static std::size_t most_out(std::size_t n);

    // Screens the next n bytes of the file and writes what expat is to parse
    // to out (room for most_out(n)): how many bytes that is, or -1 when they
    // hold what no writer makes (and every later call fails too).
    std::ptrdiff_t pass(const char* in, std::size_t n, char* out);

  private:
    enum class State {
        Text,
        Reference,   // after '&' in text
        Open,        // after '<'
        Bang,        // after "<!"
        BangDash,    // after "<!-"
        Comment,
        CData,       // from "<![" to "]]>"
        Instruction, // from "<?" to "?>"
        StartTag,
        Value,       // an attribute value in a start tag
        EndTag,
        Refused,
    };

    bool step(char c, char*& out);
    // One more byte of a bounded token.
    bool grow_token();

    State state_ = State::Text;
    std::size_t tokenBytes_ = 0;
    int attributes_ = 0;
    char quote_ = 0;
    // '-' (comments) or ']' (CDATA sections) just before, in a row.
    int run_ = 0;
    bool questionMark_ = false;
    std::size_t sliceBytes_ = 0;
};
