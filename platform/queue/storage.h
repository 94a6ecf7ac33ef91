// The byte store behind every queue: the encoded entries in order, packed into
// shared blocks so that an entry costs its own bytes plus one slot, not a heap
// allocation of its own. Entries appended equal to the last one are only
// counted (an unattended export appends millions of identical blank preview
// rows); they take a slot of their own once anything but another equal append
// changes the store, so every operation sees them as entries like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace queue::detail {

class EntryStore {
 public:
  struct Slot {
    char* data;
    std::uint32_t size;
  };

  EntryStore() = default;
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;
  EntryStore(EntryStore&&) = default;
  EntryStore& operator=(EntryStore&&) = default;

  std::size_t size() const { return slots_.size() + repeats_; }
  std::string_view at(std::size_t i) const {
    const Slot& s = i < slots_.size() ? slots_[i] : slots_.back();  // a counted repeat of the last
    return {s.data, s.size};
  }

  // Each throws std::bad_alloc when memory runs out and then leaves the
  // entries as they were.
  void insert(std::size_t i, std::string_view bytes);
  void push_back(std::string_view bytes);
  void replace(std::size_t i, std::string_view bytes);

  void clear();
  // The slots in entry order, one per entry; reordering them reorders the
  // entries. Gives the counted repeats slots of their own first.
  std::vector<Slot>& slots() {
    materialize();
    return slots_;
  }
  // Entries held as a count of repeats of the last one.
  std::size_t repeats() const { return repeats_; }
  // Bytes held for the entries: blocks and slots.
  std::size_t storage_bytes() const;

 private:
  char* allocate(std::size_t n);
  void compact();
  // One slot per counted repeat, each with its own copy of the bytes (a
  // replace rewrites an entry's bytes in place). Throws std::bad_alloc with
  // every entry still there, some of them perhaps still counted.
  void materialize();

  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cursor_ = nullptr;    // free room of the current block
  std::size_t room_ = 0;
  std::size_t next_block_ = 0;
  std::size_t reserved_ = 0;  // bytes of all blocks
  std::size_t handed_ = 0;    // bytes handed out, live or dropped by a replace
  std::size_t live_ = 0;      // bytes of the current entries
  std::size_t repeats_ = 0;   // entries after the last slot that equal it
};

}  // namespace queue::detail
