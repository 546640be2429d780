#pragma once

#include "platform/sql/SpillFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Blocks of bytes, numbered in the order they were added, that are held in memory up to a
// budget and past it live in a spill file. The newest block of the file is filled in memory
// and written whole once the next is added, so the file is written in order, in big pieces.
// Any other block in the file is mapped only while it is used: the few used last stay
// mapped, and mapping one more unmaps the one used longest ago, so memory stays bounded
// however many blocks there are.
//
// A block's bytes, as Bytes gives them, stay where they are until mappedBlocks - 1 other
// blocks have been asked for or a block is added; those in memory stay until Clear. One
// thread at a time.
class BlockStore {
public:
    BlockStore(SpillFile& file, size_t residentBytes, int mappedBlocks)
        : file_(file), residentBytes_(residentBytes), mappedBlocks_(mappedBlocks)
    { }
    BlockStore(const BlockStore&) = delete;
    BlockStore& operator=(const BlockStore&) = delete;
    ~BlockStore() { Clear(); }

    size_t Count() const { return blocks_.size(); }
    size_t Capacity(size_t block) const { return blocks_[block].capacity; }
    // Memory held by the blocks that are not in the file.
    size_t HeldBytes() const { return heldBytes_; }
    bool Spilled() const { return heldBytes_ < totalBytes_; }

    // A new block of at least capacity bytes at the end; its number is Count() - 1. Throws
    // EDatabaseError when the file cannot take the block before it, and then nothing is
    // added and that block stays in memory.
    void Add(size_t capacity);
    char* Bytes(size_t block) const
    {
        const Block& b = blocks_[block];
        if (b.memory)
            return b.memory;
        b.lastUse = ++uses_;
        return b.mapping ? b.mapping : Map(block);
    }
    // Drops every block; the file's part of them is the caller's to clear.
    void Clear();

    // Past this many bytes the blocks are huge pages, which a big result faults in a
    // five-hundredth as often as ordinary ones; below, a block's untouched pages cost nothing.
    static constexpr size_t HugeAfter = size_t(32) << 20;
    static constexpr size_t HugePage = size_t(2) << 20;

private:
    struct Block {
        char* memory = nullptr; // held in memory, else in the file
        std::uint64_t offset = 0;
        size_t capacity = 0;
        mutable char* mapping = nullptr;
        mutable std::uint64_t lastUse = 0;
    };
    char* Map(size_t block) const;
    // Writes the block being filled to the file, where it is mapped from then on.
    void Seal();

    SpillFile& file_;
    size_t residentBytes_;
    size_t mappedBlocks_;
    std::vector<Block> blocks_;
    size_t heldBytes_ = 0;
    size_t totalBytes_ = 0;
    static constexpr size_t NoBlock = size_t(-1);
    size_t filling_ = NoBlock;   // the block of the file being filled
    char* fillBuffer_ = nullptr; // its bytes
    size_t fillCapacity_ = 0;
    mutable std::vector<size_t> mapped_; // the blocks of the file now mapped
    mutable std::uint64_t uses_ = 0;
};
