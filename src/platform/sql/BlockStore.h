#pragma once

#include "platform/sql/SpillFile.h"
#include "platform/sql/SpillWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Blocks of bytes, numbered in the order they were added, that are held in memory up to a
// budget and past it live in a spill file. The newest block of the file is filled in memory
// and, once the next is added, handed whole to a writer thread, so the file is written in
// order, in big pieces, and the filling thread never waits for the disk unless MaxWrites
// blocks are still on their way. A block on its way is read in memory, and read from the
// file only once the disk holds it; one changed on its way is changed in a copy, so the
// bytes the disk is taking never change under it, and the copy is written once they are in.
// Any block in the file is mapped only while it is used: the few used last stay mapped, and
// mapping one more unmaps the one used longest ago, so memory stays bounded however many
// blocks there are.
//
// A block's bytes, as Bytes gives them, stay where they are until mappedBlocks - 1 other
// blocks have been asked for, the block is asked for to be changed, or a block is added; those
// in memory stay until Clear. One thread at a time.
class BlockStore {
public:
    BlockStore(SpillFile& file, size_t residentBytes, int mappedBlocks)
        : file_(file), writer_(file), residentBytes_(residentBytes), mappedBlocks_(mappedBlocks)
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
    // EDatabaseError when the file could not take a block before it, and then nothing is
    // added and every block that the file did not take stays in memory.
    void Add(size_t capacity);
    const char* Bytes(size_t block) const { return At(block); }
    // The same bytes, to be changed.
    char* Writable(size_t block)
    {
        Block& b = blocks_[block];
        if (b.writing && b.writing == b.memory)
            Detach(b);
        b.changed = true;
        return At(block);
    }
    // Drops every block; the file's part of them is the caller's to clear.
    void Clear();

    // Past this many bytes the blocks are huge pages, which a big result faults in a
    // five-hundredth as often as ordinary ones; below, a block's untouched pages cost nothing.
    static constexpr size_t HugeAfter = size_t(32) << 20;
    static constexpr size_t HugePage = size_t(2) << 20;
    // Blocks on their way to the file at most: what the disk may fall behind by before the
    // filling thread waits, and held in memory besides the budget (twice, where each was
    // changed on its way).
    static constexpr size_t MaxWrites = 4;

private:
    struct Block {
        char* memory = nullptr; // held in memory, being filled or on its way; else in the file
        std::uint64_t offset = 0;
        size_t capacity = 0;
        bool changed = false; // since it was queued
        char* writing = nullptr; // the bytes the writer has, while the block is on its way
        mutable char* mapping = nullptr;
        mutable std::uint64_t lastUse = 0;
    };
    char* At(size_t block) const
    {
        const Block& b = blocks_[block];
        if (b.memory)
            return b.memory;
        b.lastUse = ++uses_;
        return b.mapping ? b.mapping : Map(block);
    }
    char* Map(size_t block) const;
    // Gives a block on its way bytes of its own to be changed in.
    void Detach(Block& b);
    // Queues the block being filled for the file.
    void Seal();
    void Write(size_t block);
    // Settles the writes that have ended, waiting for one while more than limit are pending;
    // throws the first error, once the writes under way have ended too.
    void Settle(size_t limit);
    // A block's bytes for the file, reused from a block the disk has taken where one fits.
    char* Buffer(size_t capacity);
    void Recycle(char* buffer, size_t capacity);

    SpillFile& file_;
    SpillWriter writer_;
    size_t residentBytes_;
    size_t mappedBlocks_;
    std::vector<Block> blocks_;
    size_t heldBytes_ = 0;
    size_t totalBytes_ = 0;
    static constexpr size_t NoBlock = size_t(-1);
    size_t filling_ = NoBlock; // the block of the file being filled
    struct Spare {
        char* bytes;
        size_t capacity;
    };
    std::vector<Spare> spare_;
    mutable std::vector<size_t> mapped_; // the blocks of the file now mapped
    mutable std::uint64_t uses_ = 0;
};
