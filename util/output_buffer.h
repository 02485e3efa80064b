#pragma once
// Bytes gathered into large writes to a stream, for writers of many small
// fields: one stream call per megabyte instead of one per field. What is
// left goes out on flush() and when the buffer is destroyed; the stream's
// state tells whether every write succeeded.

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string_view>
#include <vector>

namespace Tamb {

class OutputBuffer {
  public:
    explicit OutputBuffer(std::ostream& out, std::size_t capacity = std::size_t{1} << 20);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void append(std::string_view bytes) {
        if (bytes.size() > bytes_.size() - used_)
            return append_large(bytes);
        std::memcpy(bytes_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    void flush();

  private:
    void append_large(std::string_view bytes);

    std::ostream& out_;
    std::vector<char> bytes_;
    std::size_t used_ = 0;
};

} // namespace Tamb
