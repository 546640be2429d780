#include "platform/sql/BlockStore.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

char* Allocate(size_t& capacity, bool hugePages)
{
    void* data = nullptr;
    if (!hugePages) {
        data = std::malloc(capacity);
    } else {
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
        Seal();
        if (fillCapacity_ != capacity) {
            std::free(fillBuffer_);
            fillBuffer_ = nullptr;
            fillCapacity_ = 0;
            fillBuffer_ = Allocate(capacity, false);
            fillCapacity_ = capacity;
        }
        block.offset = file_.Reserve(capacity);
        block.memory = fillBuffer_;
        filling_ = blocks_.size();
    }
    block.capacity = capacity;
    totalBytes_ += capacity;
    blocks_.push_back(block);
}

void BlockStore::Seal()
{
    if (filling_ == NoBlock)
        return;
    Block& block = blocks_[filling_];
    file_.Write(block.offset, block.memory, block.capacity);
    block.memory = nullptr;
    filling_ = NoBlock;
}

char* BlockStore::Map(size_t block) const
{
    if (mapped_.size() >= mappedBlocks_) {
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
    for (Block& block : blocks_) {
        if (block.memory != fillBuffer_)
            std::free(block.memory);
        if (block.mapping)
            SpillFile::Unmap(block.mapping, block.capacity);
    }
    std::free(fillBuffer_);
    fillBuffer_ = nullptr;
    fillCapacity_ = 0;
    filling_ = NoBlock;
    blocks_.clear();
    blocks_.shrink_to_fit();
    mapped_.clear();
    heldBytes_ = 0;
    totalBytes_ = 0;
}
