// Pieces of every size around the buffer's capacity come out whole and in order.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "util/output_buffer.h"

namespace {

// The pieces are sized to fall just below, at and above the 8-character capacity, with the buffer
// empty or partly full.
TEST(OutputBuffer, PiecesAroundTheCapacityComeOutInOrder) {
    constexpr std::size_t capacity = 8;
    struct Case {
        const char* name;
        std::vector<std::size_t> pieces;
    };
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"empty pieces", {0, 0}},
        {"exactly full, then one more", {8, 1}},
        {"one short, then two", {7, 2}},
        {"filling up by ones", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"larger than the buffer, partly filled", {3, 9, 2}},
        {"larger than the buffer, empty", {20, 8, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        std::string expected;
        {
            Tamb::OutputBuffer buffer(out, capacity);
            for (const std::size_t n : c.pieces) {
                std::string piece;
                for (std::size_t k = 0; k < n; ++k)
                    piece += static_cast<char>('a' + (expected.size() + k) % 26);
                buffer.append(piece);
                expected += piece;
            }
            // After an explicit flush, everything appended so far must already be in the stream
            // before the buffer is destroyed.
            buffer.flush();
            EXPECT_EQ(out.str(), expected);
            buffer.append("tail");
            expected += "tail";
        }
        // What is left goes out with the buffer.
        EXPECT_EQ(out.str(), expected);
    }
}

} // namespace
