/*
 * Maps row numbers to references through a list of pages in row order, each naming a block and its
 * row count. While rows are only appended, a page is found by division; the first insert inside or
 * removal switches to a binary search of firstRows_ until Clear. Append keeps firstRows_ up to
 * date all along, so the switch needs no rebuilding.
 */
#include "platform/sql/RowIndex.h"

#include <algorithm>
#include <cstring>

RowIndex::Place RowIndex::Find(size_t row) const
{
    if (appendedOnly_)
        return {row / PageRows, row % PageRows};
    // Finds the last page starting at or before row: with first rows 0, 16384 and 49152, row 20000
    // is slot 3616 of page 1.
    const size_t page = size_t(std::upper_bound(firstRows_.begin(), firstRows_.end(), row) - firstRows_.begin()) - 1;
    return {page, row - firstRows_[page]};
}

// The new entry's first row is a placeholder 0, which the caller must correct before the next
// Find.
void RowIndex::NewPage(size_t page)
{
    size_t block;
    if (!spare_.empty()) {
        block = spare_.back();
        spare_.pop_back();
    } else {
        pages_.Add(PageRows * sizeof(std::uint64_t));
        block = pages_.Count() - 1;
    }
    order_.insert(order_.begin() + std::ptrdiff_t(page), Entry {block, 0});
    firstRows_.insert(firstRows_.begin() + std::ptrdiff_t(page), 0);
}

void RowIndex::Renumber(size_t fromPage)
{
    for (size_t page = fromPage; page < order_.size(); ++page)
        firstRows_[page] = page == 0 ? 0 : firstRows_[page - 1] + order_[page - 1].rows;
}

void RowIndex::Append(std::uint64_t ref)
{
    if (order_.empty() || order_.back().rows == PageRows) {
        NewPage(order_.size());
        firstRows_.back() = count_;
    }
    WritablePage(order_.size() - 1)[order_.back().rows++] = ref;
    ++count_;
}

void RowIndex::Insert(size_t row, std::uint64_t ref)
{
    if (row == count_) {
        Append(ref);
        return;
    }
    Place place = Find(row);
    // Must be cleared before the second Find below, as a split leaves pages that are not full.
    appendedOnly_ = false;
    if (order_[place.page].rows == PageRows) {
        // A full page splits in two halves, so a run of inserts at one place costs a page's
        // move only every half page.
        NewPage(place.page + 1);
        constexpr size_t Half = PageRows / 2;
        std::memcpy(WritablePage(place.page + 1), Page(place.page) + Half, Half * sizeof(std::uint64_t));
        order_[place.page].rows = Half;
        order_[place.page + 1].rows = Half;
        Renumber(place.page + 1);
        // The row may now be in the new page: slot 20000 of the full page has become slot 3616
        // there.
        place = Find(row);
    }
    std::uint64_t* page = WritablePage(place.page);
    std::memmove(
        page + place.slot + 1, page + place.slot, (order_[place.page].rows - place.slot) * sizeof(std::uint64_t));
    page[place.slot] = ref;
    ++order_[place.page].rows;
    ++count_;
    Renumber(place.page + 1);
}

void RowIndex::Remove(size_t row)
{
    const Place place = Find(row);
    appendedOnly_ = false;
    std::uint64_t* page = WritablePage(place.page);
    std::memmove(
        page + place.slot, page + place.slot + 1, (order_[place.page].rows - place.slot - 1) * sizeof(std::uint64_t));
    --count_;
    // The only page stays even when empty; another goes, and its block is kept for NewPage.
    if (--order_[place.page].rows == 0 && order_.size() > 1) {
        spare_.push_back(order_[place.page].block);
        order_.erase(order_.begin() + std::ptrdiff_t(place.page));
        firstRows_.erase(firstRows_.begin() + std::ptrdiff_t(place.page));
    }
    // After an erase, the following page has this position, so numbering starts here.
    Renumber(place.page);
}

void RowIndex::Clear(Pages pages)
{
    order_.clear();
    firstRows_.clear();
    spare_.clear();
    count_ = 0;
    appendedOnly_ = true;
    if (pages == Pages::Release) {
        pages_.Clear();
        return;
    }
    // Reused from the last, so the first page of the next result is the first block again.
    for (size_t block = pages_.Count(); block-- > 0;)
        spare_.push_back(block);
}
