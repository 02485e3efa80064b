/*
 * Buffered stream writer. append copies into a fixed vector until the data would not fit;
 * append_large then flushes and either writes large input straight through or starts the emptied
 * buffer with it.
 */
#include "util/output_buffer.h"

#include <ostream>

namespace Tamb {

// A capacity of 0 becomes 1, so the buffer is never empty.
OutputBuffer::OutputBuffer(std::ostream& out, std::size_t capacity)
    : out_(out), bytes_(capacity > 0 ? capacity : 1) {}

OutputBuffer::~OutputBuffer() {
    flush();
}

void OutputBuffer::flush() {
    if (used_ > 0)
        out_.write(bytes_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
}

void OutputBuffer::append_large(std::string_view bytes) {
    flush();
    if (bytes.size() >= bytes_.size()) {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    std::memcpy(bytes_.data(), bytes.data(), bytes.size());
    used_ = bytes.size();
}

} // namespace Tamb
