/*
 * Hands out blocks of memory and, once the resident budget is used up, moves further ones to a
 * spill file. A block beyond the budget is filled in a buffer, queued for writing when the next
 * one is added or Seal is called, and loses its buffer once Settle learns that the write is done;
 * from then on Map gives its bytes. Write errors surface from Settle, and so from Seal and Add.
 */
#include "platform/sql/BlockStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <sys/mman.h>

namespace {

char* Allocate(size_t& capacity, bool hugePages)
{
    void* data = nullptr;
    if (!hugePages) {
        data = std::malloc(capacity);
    } else {
        // Rounds up to whole huge pages, so one byte more than a page takes two; the caller sees
        // the new size through the reference.
        capacity = (capacity + BlockStore::HugePage - 1) / BlockStore::HugePage * BlockStore::HugePage;
        if (posix_memalign(&data, BlockStore::HugePage, capacity) != 0)
            data = nullptr;
#ifdef MADV_HUGEPAGE
        else
            madvise(data, capacity, MADV_HUGEPAGE);
#endif
    }
    if (!data)
        throw std::bad_alloc();
    return static_cast<char*>(data);
}

} // namespace

void BlockStore::Add(size_t capacity)
{
    Block block;
    if (!Spilled() && heldBytes_ + capacity <= residentBytes_) {
        block.memory = Allocate(capacity, heldBytes_ >= HugeAfter);
        heldBytes_ += capacity;
    } else {
        // Sealing comes before the new buffer is taken, so that buffers of finished writes can be
        // reused and a write error leaves no half-added block.
        Seal();
        block.memory = Buffer(capacity);
        block.offset = file_.Reserve(capacity);
        filling_ = blocks_.size();
    }
    block.capacity = capacity;
    totalBytes_ += capacity;
    blocks_.push_back(block);
}

void BlockStore::Seal()
{
    // Leaves room for the write queued below, so that at most MaxWrites are pending.
    Settle(MaxWrites - 1);
    if (filling_ == NoBlock)
        return;
    Write(filling_);
    filling_ = NoBlock;
}

void BlockStore::Write(size_t block)
{
    Block& b = blocks_[block];
    b.changed = false;
    // While writing equals memory the writer is reading these very bytes; Detach gives the block a
    // copy that can be changed meanwhile.
    b.writing = b.memory;
    writer_.Queue(block, b.offset, b.memory, b.capacity);
}

void BlockStore::Detach(Block& b)
{
    char* copy = Buffer(b.capacity);
    std::memcpy(copy, b.memory, b.capacity);
    b.memory = copy;
}

void BlockStore::Settle(size_t limit)
{
    std::exception_ptr error;
    bool wait = false;
    for (;;) {
        for (const SpillWriter::Done& done : writer_.Take(wait)) {
            Block& b = blocks_[done.block];
            // A detached block's old buffer was kept only for the writer, so it can go whatever
            // the outcome.
            if (b.writing != b.memory)
                Recycle(b.writing, b.capacity);
            b.writing = nullptr;
            if (done.error) {
                // The block stays in memory for good, where its rows go on being read.
                error = error ? error : done.error;
                heldBytes_ += b.capacity;
            } else if (b.changed) {
                // The file holds the bytes as they were before the copy was changed.
                Write(done.block);
            } else {
                Recycle(b.memory, b.capacity);
                b.memory = nullptr;
            }
        }
        // After an error the writes still under way are waited for, so that the next block
        // added meets a disk that has settled and an error is told once.
        const size_t pending = writer_.Pending();
        if (pending == 0 || (!error && pending <= limit))
            break;
        wait = true;
    }
    if (error)
        std::rethrow_exception(error);
}

char* BlockStore::Buffer(size_t capacity)
{
    const auto fits = std::find_if(
        spare_.begin(), spare_.end(), [capacity](const Spare& spare) { return spare.capacity == capacity; });
    // Only an exact size is reused; the bytes still hold what the buffer's last user left there.
    if (fits == spare_.end())
        return Allocate(capacity, false);
    char* bytes = fits->bytes;
    spare_.erase(fits);
    return bytes;
}

void BlockStore::Recycle(char* buffer, size_t capacity)
{
    if (spare_.size() < MaxWrites)
        spare_.push_back({buffer, capacity});
    else
        std::free(buffer);
}

char* BlockStore::Map(size_t block) const
{
    if (mapped_.size() >= mappedBlocks_) {
        // Evicts the least recently used mapping, after which pointers into it are invalid.
        // mappedBlocks_ must be at least 1, or there is nothing to evict.
        const auto oldest = std::min_element(mapped_.begin(), mapped_.end(),
            [this](size_t a, size_t b) { return blocks_[a].lastUse < blocks_[b].lastUse; });
        const Block& evicted = blocks_[*oldest];
        SpillFile::Unmap(evicted.mapping, evicted.capacity);
        evicted.mapping = nullptr;
        mapped_.erase(oldest);
    }
    const Block& b = blocks_[block];
    b.mapping = file_.Map(b.offset, b.capacity);
    mapped_.push_back(block);
    return b.mapping;
}

void BlockStore::Clear()
{
    // Must come first, as queued writes still refer to the buffers freed below.
    writer_.Cancel();
    for (Block& block : blocks_) {
        // When both pointers are equal, the buffer is freed once, through memory.
        if (block.writing != block.memory)
            std::free(block.writing);
        std::free(block.memory);
        if (block.mapping)
            SpillFile::Unmap(block.mapping, block.capacity);
    }
    for (const Spare& spare : spare_)
        std::free(spare.bytes);
    spare_.clear();
    filling_ = NoBlock;
    blocks_.clear();
    blocks_.shrink_to_fit();
    mapped_.clear();
    heldBytes_ = 0;
    totalBytes_ = 0;
}
