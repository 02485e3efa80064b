/*
 * Replaces the global operator new and delete with versions that count how many bytes are live and
 * the most that were ever live at once. Each allocation takes Header extra bytes from malloc,
 * writes the requested size at the start of the block and returns the address just after it.
 * Delete steps back by the same amount to read that size and subtract it. PeakAbove resets the
 * peak to the current live count when it is made, so its bytes() reports the growth since then.
 */
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

// Each block carries its size in front, so that delete can count it back.
constexpr std::size_t Header = alignof(std::max_align_t);

void* counted_new(std::size_t n) {
    void* block = std::malloc(n + Header);
    if (!block)
        return nullptr;
    *static_cast<std::size_t*>(block) = n;
    // fetch_add returns the value before the addition, so adding n gives the count that includes
    // this block.
    const std::size_t now = liveBytes.fetch_add(n) + n;
    std::size_t peak = peakBytes.load();
    // The peak is raised only while now exceeds it. A failed exchange reloads peak with the stored
    // value and retries, so concurrent allocations keep the largest.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + Header;
}

void* counted_new_or_throw(std::size_t n) {
    void* p = counted_new(n);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void counted_delete(void* p) {
    if (!p)
        return;
    // Steps back by the same Header that counted_new added, to reach the stored size and the
    // address malloc returned.
    void* block = static_cast<char*>(p) - Header;
    liveBytes.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t n) {
    return counted_new_or_throw(n);
}
void* operator new[](std::size_t n) {
    return counted_new_or_throw(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return counted_new(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return counted_new(n);
}
void operator delete(void* p) noexcept {
    counted_delete(p);
}
void operator delete[](void* p) noexcept {
    counted_delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_delete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    counted_delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    counted_delete(p);
}

namespace Tamb::testing {

std::size_t live_bytes() {
    return liveBytes.load();
}

PeakAbove::PeakAbove() : base_(liveBytes.load()) {
    peakBytes.store(base_);
}

std::size_t PeakAbove::bytes() const {
    return peakBytes.load() - base_;
}

} // namespace Tamb::testing
