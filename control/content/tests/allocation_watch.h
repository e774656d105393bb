// The content-stream tests replace the global operator new to see the largest single allocation made
// while they read a stream: a length taken from a stream must never be allocated before the stream
// has been seen to hold it.
#pragma once

#include <cstddef>

namespace content_test {

// Starts watching afresh; StopWatching gives the largest allocation since.
void StartWatching();
size_t StopWatching();

}  // namespace content_test
