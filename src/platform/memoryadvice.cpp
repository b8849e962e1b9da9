#include "memoryadvice.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

void keepFreedChunkBuffers()
{
#ifdef __GLIBC__
    // The largest block that glibc still serves from the heap.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void adviseLargeBlock(const void *data, qsizetype bytes)
{
#ifdef Q_OS_LINUX
    constexpr qsizetype largeBlock = 4 * 1024 * 1024;
    if (bytes < largeBlock)
        return;
    // The whole pages of the block, so that its mapping is not split and can
    // still grow in place.
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr begin = quintptr(data) & ~(page - 1);
    const quintptr end = (quintptr(data) + quintptr(bytes) + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}
