#pragma once

#include "platform/sql/BlockStore.h"

#include <cstdint>
#include <vector>

// Where each row of a result is: one 8-byte reference a row, in pages of PageRows that a
// BlockStore holds, so that a big result's index spills as its rows do, and inserting or
// removing a row moves the rest of its page only, never the whole index.
class RowIndex {
public:
    RowIndex(SpillFile& file, size_t residentRows, int mappedPages)
        : pages_(file, residentRows * sizeof(std::uint64_t), mappedPages)
    { }

    size_t Count() const { return count_; }
    std::uint64_t At(size_t row) const
    {
        const Place place = Find(row);
        return Page(place.page)[place.slot];
    }
    void Set(size_t row, std::uint64_t ref)
    {
        const Place place = Find(row);
        WritablePage(place.page)[place.slot] = ref;
    }
    void Append(std::uint64_t ref);
    void Insert(size_t row, std::uint64_t ref);
    void Remove(size_t row);

    // Empties the index; its pages are kept for the next result unless release.
    enum class Pages { Keep, Release };
    void Clear(Pages pages);
    size_t HeldBytes() const { return pages_.HeldBytes(); }
    bool Spilled() const { return pages_.Spilled(); }

    static constexpr size_t PageRows = size_t(1) << 15;

private:
    struct Place {
        size_t page; // in row order
        size_t slot;
    };
    Place Find(size_t row) const;
    const std::uint64_t* Page(size_t page) const
    {
        return reinterpret_cast<const std::uint64_t*>(pages_.Bytes(order_[page].block));
    }
    std::uint64_t* WritablePage(size_t page)
    {
        return reinterpret_cast<std::uint64_t*>(pages_.Writable(order_[page].block));
    }
    // A page's block in row order before page, taken from the spare ones first.
    void NewPage(size_t page);
    void Renumber(size_t fromPage);

    struct Entry {
        size_t block;
        size_t rows;
    };
    BlockStore pages_;
    std::vector<Entry> order_;      // the pages in row order
    std::vector<size_t> firstRows_; // the first row of each page
    std::vector<size_t> spare_;     // blocks that no page uses
    size_t count_ = 0;
    // While rows are only appended every page but the last is full, and a row's page is a
    // division away.
    bool appendedOnly_ = true;
};
