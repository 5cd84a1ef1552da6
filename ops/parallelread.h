// Work on many files at once: a cold drive answers several reads far faster than one after another.
#pragma once

#include <cstddef>
#include <functional>

namespace ops {

// Calls each(i) for every i below count from a few threads at once (each i
// once; the calls must touch nothing shared but their own i). progress(done,
// count) is called from the calling thread only; false stops what has not
// started. False when stopped.
bool forEachInParallel(std::size_t count, const std::function<void(std::size_t)>& each,
                       const std::function<bool(int done, int count)>& progress = {});

// The same for work the processor bounds (decoding, measuring): one thread
// per core, whatever the count.
bool forEachOnEveryCore(std::size_t count, const std::function<void(std::size_t)>& each,
                        const std::function<bool(int done, int count)>& progress = {});

}  // namespace ops
