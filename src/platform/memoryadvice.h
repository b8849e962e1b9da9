#pragma once

#include <QtGlobal>

// A long run's log grows to hundreds of megabytes and every output chunk
// passes through buffers of its own size. Faulting that memory in page by page
// costs more than forwarding the output, so the allocator and the kernel are
// told how it is used. Only advice: where a platform has no such knobs these
// do nothing.

// Keeps freed buffers of up to tens of megabytes for reuse instead of handing
// them back to the system after every chunk.
void keepFreedChunkBuffers();

// Asks for large pages for a block of several megabytes; smaller blocks are
// left alone.
void adviseLargeBlock(const void *data, qsizetype bytes);
