/*
 * Each byte of the file runs through a small state machine that tracks which markup construct it
 * is in. pass feeds the bytes to step one at a time, and step copies every accepted byte to out,
 * putting a cut in front of it inside a long comment. The state, token length, attribute count,
 * run of '-' or ']' and slice length all persist between calls, so a token split across pieces is
 * followed from where the last piece stopped. Once a byte is refused the state stays Refused, so
 * every later byte fails.
 */
#include "browsing/files/mesh_list_xml_screen.h"

#include <cstring>

namespace {

// Ends the comment cut and opens the next one.
constexpr char Cut[] = "--><!--";
// sizeof counts the terminating NUL, so CutBytes is the 7 visible bytes.
constexpr std::size_t CutBytes = sizeof Cut - 1;

// True only for bytes of the form 10xxxxxx; for example 0xA9 continues a character and 0xC3 starts
// one.
bool continues_utf8(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

} // namespace

// For n = 10000: 10000 / 4096 = 2, plus 1 gives 3 possible cuts, so the bound is 10000 + 7 * 3 =
// 10021.
std::size_t MeshListXmlScreen::most_out(std::size_t n) {
    // At most one cut per slice, the first one possibly at once (the slice
    // runs on from the call before).
    return n + CutBytes * (n / CommentSliceBytes + 1);
}

// step advances out itself, so the count is how far it moved. On failure, bytes already written
// stay in out, but the -1 tells the caller to drop them.
std::ptrdiff_t MeshListXmlScreen::pass(const char* in, std::size_t n, char* out) {
    char* const start = out;
    for (std::size_t i = 0; i < n; ++i)
        if (!step(in[i], out)) {
            state_ = State::Refused;
            return -1;
        }
    return out - start;
}

// tokenBytes_ starts at 1 for the opening '<' or '&', so a token of 4096 bytes passes and its
// 4097th byte fails.
bool MeshListXmlScreen::grow_token() {
    return ++tokenBytes_ <= MostTokenBytes;
}

// A NUL is refused in every state before the switch runs. Every accepted byte is copied at the
// end, after any cut.
bool MeshListXmlScreen::step(char c, char*& out) {
    if (c == '\0')
        return false;
    switch (state_) {
    case State::Refused:
        return false;
    case State::Text:
        // Other text bytes are not counted, so text of any length passes.
        if (c == '<' || c == '&') {
            state_ = c == '<' ? State::Open : State::Reference;
            tokenBytes_ = 1;
        }
        break;
    case State::Reference:
        if (!grow_token())
            return false;
        if (c == ';')
            state_ = State::Text;
        break;
    case State::Open:
        if (!grow_token())
            return false;
        if (c == '!') {
            state_ = State::Bang;
        } else if (c == '?') {
            state_ = State::Instruction;
            questionMark_ = false;
        } else if (c == '/') {
            state_ = State::EndTag;
        } else if (c == '>') {
            state_ = State::Text;
        } else {
            state_ = State::StartTag;
            attributes_ = 0;
        }
        break;
    case State::Bang:
        // A comment or a CDATA section; anything else is a declaration.
        if (c == '-') {
            state_ = State::BangDash;
        } else if (c == '[') {
            state_ = State::CData;
            run_ = 0;
        } else {
            // A declaration such as a document type declaration is refused here, before expat
            // could read entities from it.
            return false;
        }
        break;
    case State::BangDash:
        // "<!-" must go on to "<!--"; any other byte is refused.
        if (c != '-')
            return false;
        state_ = State::Comment;
        run_ = 0;
        sliceBytes_ = 0;
        break;
    case State::Comment:
        // run_ counts the '-' bytes just seen, so '>' closes the comment only after at least two
        // of them.
        if (c == '>' && run_ >= 2) {
            state_ = State::Text;
            break;
        }
        // Never after a '-', which would make "--" of the cut; inside a
        // character only when the bytes are no UTF-8 (expat refuses them, or
        // the file is in a one-byte encoding).
        if (sliceBytes_ >= CommentSliceBytes && run_ == 0 &&
            (!continues_utf8(c) || sliceBytes_ >= CommentSliceBytes + 4)) {
            // Example: after 4096 comment bytes, the cut goes in front of the next byte that
            // follows no '-'. If that byte continues a character, the cut waits up to four more
            // bytes.
            std::memcpy(out, Cut, CutBytes);
            out += CutBytes;
            sliceBytes_ = 0;
        }
        run_ = c == '-' ? run_ + 1 : 0;
        ++sliceBytes_;
        break;
    case State::CData:
        // The test uses run_ before this byte updates it, so "]]>" ends the section. No token
        // length is counted here.
        if (c == '>' && run_ >= 2)
            state_ = State::Text;
        run_ = c == ']' ? run_ + 1 : 0;
        break;
    case State::Instruction:
        if (!grow_token())
            return false;
        // questionMark_ remembers only the previous byte, so only "?>" ends the instruction.
        if (c == '>' && questionMark_)
            state_ = State::Text;
        questionMark_ = c == '?';
        break;
    case State::StartTag:
        if (!grow_token())
            return false;
        // Inside a quoted value, '=' and '>' are neither counted nor taken as the end of the tag.
        // Only the same quote character ends the value.
        if (c == '"' || c == '\'') {
            quote_ = c;
            state_ = State::Value;
        } else if (c == '=') {
            // Each '=' outside a value counts as one attribute, so the 11th is refused.
            if (++attributes_ > MostAttributes)
                return false;
        } else if (c == '>') {
            state_ = State::Text;
        }
        break;
    case State::Value:
        if (!grow_token())
            return false;
        if (c == quote_)
            state_ = State::StartTag;
        break;
    case State::EndTag:
        if (!grow_token())
            return false;
        if (c == '>')
            state_ = State::Text;
        break;
    }
    *out++ = c;
    return true;
}
