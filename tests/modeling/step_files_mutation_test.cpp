// Randomized mutations of valid step files fed to the six readers. This
// program compiles the readers itself with the address and undefined-
// behaviour sanitizers, so a read past the end, a bad allocation or a
// read of an unset value fails it; besides that, a refused file must leave
// the model exactly as it was. Seeded, so every run tries the same files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "step_file_fixtures.h"
#include "tests/support/byte_mutations.h"
#include "util/random.h"

namespace {

using namespace step_fixtures;

constexpr int IterationsPerFormat = 1500;

using Tamb::testing::overwrite;
using Tamb::testing::pick;

void mutate_once(std::string& bytes) {
    static const std::int32_t counts[] = {-1, 0, 1, 2, 3, 4, 9, std::numeric_limits<std::int32_t>::max(),
                                          std::numeric_limits<std::int32_t>::min(), 1 << 20};
    static const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(), -0.0, 0.0, 1e308, -1.0};
    static const unsigned char flags[] = {0, 1, 2, 0x7f, 0x80, 0xff};
    switch (pick(7)) {
    case 0: // one bit
        if (!bytes.empty())
            bytes[pick(bytes.size())] ^= static_cast<char>(1 << pick(8));
        break;
    case 1: // a flag-like byte
        if (!bytes.empty())
            bytes[pick(bytes.size())] = static_cast<char>(flags[pick(std::size(flags))]);
        break;
    case 2: // a count-like int32, in the file's own byte order
        overwrite(bytes, counts[pick(std::size(counts))]);
        break;
    case 3:
        overwrite(bytes, values[pick(std::size(values))]);
        break;
    case 4: // cut short
        bytes.resize(pick(bytes.size() + 1));
        break;
    case 5: { // bytes inserted
        const std::size_t at = pick(bytes.size() + 1);
        std::string extra(1 + pick(12), '\0');
        for (char& c : extra)
            c = static_cast<char>(pick(256));
        bytes.insert(at, extra);
        break;
    }
    default: // a stretch removed
        if (!bytes.empty()) {
            const std::size_t at = pick(bytes.size());
            bytes.erase(at, 1 + pick(16));
        }
        break;
    }
}

TEST(StepFileMutations, ReadersSurviveDamageAndRefuseCleanly) {
    static_assert(std::endian::native == std::endian::little, "counts are overwritten in machine order");
    Tamb::srand(20261215);
    const Modeler source = model();
    const Modeler pristine = other_model();
    const std::string untouched = snapshot(pristine);
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.name);
        const std::string valid = bytes_of(f, source);
        Modeler target = pristine;
        int refused = 0;
        for (int i = 0; i < IterationsPerFormat; ++i) {
            std::string bytes = valid;
            const std::size_t mutations = 1 + pick(3);
            for (std::size_t k = 0; k < mutations; ++k)
                mutate_once(bytes);
            if (load_bytes(f, target, bytes)) {
                snapshot(target); // what was taken can be written again
                target = pristine;
                continue;
            }
            ++refused;
            ASSERT_EQ(snapshot(target), untouched) << "iteration " << i;
        }
        // Most damage is caught: the mutations reach the checks.
        EXPECT_GT(refused, IterationsPerFormat / 4);
    }
}

} // namespace
