#include "platform/search_slots.h"

#include <vector>

#include "platform/host_calls.h"
#include "platform/view_cache.h"

namespace dos {
namespace {

// Never destroyed: a FindState with static storage may end its search after
// other statics are gone.
std::vector<Search>& Slots() {
  static auto* slots = new std::vector<Search>;
  return *slots;
}

}  // namespace

int AcquireSlot() {
  auto& slots = Slots();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].used) {
      slots[i] = Search{};
      slots[i].used = true;
      return static_cast<int>(i);
    }
  }
  slots.emplace_back();
  slots.back().used = true;
  return static_cast<int>(slots.size() - 1);
}

void ReleaseSlot(int slot) {
  auto& slots = Slots();
  if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) return;
  DirView* view = slots[slot].walk ? slots[slot].view : nullptr;
  host::CloseDir(slots[slot].look_fd);
  slots[slot].ahead.Drop();
  slots[slot] = Search{};
  // The walk has left the directory; its view goes unless another search still
  // reads it.
  if (view == nullptr) return;
  for (const Search& other : slots)
    if (other.used && other.view == view) return;
  ForgetView(view);
}

Search* SearchInSlot(int slot) {
  auto& slots = Slots();
  if (slot < 0 || static_cast<size_t>(slot) >= slots.size() || !slots[slot].used) return nullptr;
  return &slots[slot];
}

}  // namespace dos
